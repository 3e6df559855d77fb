#pragma once

#include <stdexcept>
#include <string>

namespace KorvoGlue {

// A value or argument that a bound function refuses: the text names it, and
// the kind says which Python exception it arrives as.
class Refusal : public std::invalid_argument {
public:
    enum class Kind { Type, Value };

    Refusal(Kind kind, const std::string& text) : std::invalid_argument(text), kind(kind) {}

    const Kind kind;
};

}  // namespace KorvoGlue
