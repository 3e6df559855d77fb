/*
 * Builds a call node from a receiver and its arguments, lets both be changed afterwards, and
 * undoes binding through the whole call. The resolved method is separate from the receiver and is
 * cleared by unbind.
 */
#include "korvo.nodes/Call.h"

#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"

namespace Korvo {

Call::Call(CreateKey, ExprPtr receiver, std::vector<ExprPtr> arguments)
    : Expression(NodeType::Call), receiver(std::move(receiver)), arguments(std::move(arguments)) {}

Call::~Call() {
    releaseChain(receiver);
}

CallPtr Call::create(ExprPtr receiver, std::vector<ExprPtr> arguments) {
    return NodePool::make<Call>(CreateKey(), std::move(receiver), std::move(arguments));
}

// keepTokensWhole has to come first, while the old receiver is still in place.
void Call::setReceiver(ExprPtr expression) {
    keepTokensWhole();
    receiver = std::move(expression);
}

CallPtr Call::asCall() { return shared_from_this(); }

void Call::accept(NodeVisitor& visitor) {
    visitor.visitCall(shared_from_this());
}

void Call::appendToArguments(ExprPtr argument) {
    arguments.push_back(std::move(argument));
}

// Receiver and arguments stay attached; what goes is the method link here and the bindings below.
void Call::unbind() {
    method.reset();
    if (receiver) {
        receiver->unbind();
    }
    for (const auto& argument : arguments) {
        if (argument) {
            argument->unbind();
        }
    }
    Expression::unbind();
}

}  // namespace Korvo
