/*
 * Keeps what is called, the arguments and, once resolved, the declaration the call refers to.
 * Receiver and arguments form the tree, whereas the method is a link added from outside through
 * setMethod.
 */
#pragma once
// An expression applied to an argument list.

#include "korvo.nodes/Expression.h"
#include "korvo.nodes/TokenPosition.h"

namespace Korvo {

class Call : public Expression, public std::enable_shared_from_this<Call> {
public:
    static CallPtr create(ExprPtr receiver, std::vector<ExprPtr> arguments);
    Call(CreateKey, ExprPtr receiver, std::vector<ExprPtr> arguments);

    CallPtr asCall() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~Call() override;

    ExprPtr getReceiver() const { return receiver; }
    // Gives access without a reference count change; setReceiver alters what the reference shows.
    const ExprPtr& receiverRef() const { return receiver; }
    void setReceiver(ExprPtr expression);
    MethodDeclPtr getMethod() const { return method; }
    void setMethod(MethodDeclPtr declaration) { method = std::move(declaration); }
    const std::vector<ExprPtr>& getArguments() const { return arguments; }
    void appendToArguments(ExprPtr argument);

private:
    friend class Expression;

    TokenPosition close;  // the closing parenthesis, when it is the last token
    ExprPtr receiver;
    // Null before binding and after unbind, so readers of getMethod must test it.
    MethodDeclPtr method;
    std::vector<ExprPtr> arguments;
};

}  // namespace Korvo
