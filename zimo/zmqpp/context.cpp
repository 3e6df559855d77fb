/*
 * Creates and shuts down a ZeroMQ context, rethrowing a failed creation as zmq_internal_exception.
 */
#include "zimo/zmqpp/context.h"

#include "zimo/zmqpp/zmq_internal_exception.h"

#include <zmq.hpp>

namespace zmqpp {

context::context() {
    try {
        context_ = std::make_unique<zmq::context_t>();
    } catch (const zmq::error_t& error) {
        throw zmq_internal_exception(error.num());
    }
}

// Defaulted here because unique_ptr needs the complete zmq::context_t to delete it.
context::~context() = default;

void context::terminate() {
    // close() retries zmq_ctx_term while it is interrupted.
    context_->close();
}

zmq::context_t& context::handle() const {
    return *context_;
}

} // namespace zmqpp
