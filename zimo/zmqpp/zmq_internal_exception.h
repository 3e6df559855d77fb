#pragma once
// A ZeroMQ call failed: carries ZeroMQ's error number and its text.

#include <stdexcept>

namespace zmqpp {

class zmq_internal_exception : public std::runtime_error {
public:
    // Takes the error number of the failed call (zmq_errno() by default).
    zmq_internal_exception();
    explicit zmq_internal_exception(int error_number);

    int zmq_error() const noexcept { return error_number_; }

private:
    int error_number_;
};

} // namespace zmqpp
