#include "korvo.nodes/Call.h"

#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/NodeVisitor.h"

namespace Korvo {

Call::Call(ExprPtr receiver, const std::vector<ExprPtr>& arguments)
    : Expression(NodeType::Call), receiver(std::move(receiver)), arguments(arguments) {}

Call::~Call() = default;

CallPtr Call::create(ExprPtr receiver, const std::vector<ExprPtr>& arguments) {
    return CallPtr(new Call(std::move(receiver), arguments));
}

CallPtr Call::asCall() { return shared_from_this(); }

void Call::accept(NodeVisitor& visitor) {
    visitor.visitCall(shared_from_this());
}

void Call::appendToArguments(ExprPtr argument) {
    arguments.push_back(std::move(argument));
}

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
