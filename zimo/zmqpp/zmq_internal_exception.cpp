/*
 * Pairs a ZeroMQ error number with its zmq_strerror text, which what() returns.
 */
#include "zimo/zmqpp/zmq_internal_exception.h"

#include <zmq.h>

namespace zmqpp {

zmq_internal_exception::zmq_internal_exception() : zmq_internal_exception(zmq_errno()) {}

zmq_internal_exception::zmq_internal_exception(int error_number)
    : std::runtime_error(zmq_strerror(error_number)), error_number_(error_number) {}

} // namespace zmqpp
