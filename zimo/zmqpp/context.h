#pragma once
// A ZeroMQ context: owns the I/O threads of the sockets made in it.

#include <memory>

namespace zmq {
class context_t;
}

namespace zmqpp {

class context {
public:
    // Throws zmq_internal_exception when ZeroMQ cannot create the context.
    context();
    ~context();

    context(const context&) = delete;
    context& operator=(const context&) = delete;

    // Shuts the context down; waits for its sockets to be closed and retries
    // when interrupted. A second call does nothing.
    void terminate();

    zmq::context_t& handle() const;

private:
    std::unique_ptr<zmq::context_t> context_;
};

} // namespace zmqpp
