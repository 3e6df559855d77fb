#pragma once
// A fault in the content of a scene file; the message says what.

#include <stdexcept>

namespace zanIO {

class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace zanIO
