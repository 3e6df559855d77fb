/*
 * Keeps what was written, namely the operator, parameters and return type segments, beside what
 * binding fills in, the return type and the owning document. Create makes the node, the setters
 * bind it, toKey reads the bound state and unbind clears it.
 */
#pragma once
// A document-level declaration of an arithmetic operator for given operand types.

#include "korvo.nodes/Node.h"

namespace Korvo {

class OperatorOverload : public Node, public std::enable_shared_from_this<OperatorOverload> {
public:
    static OpOverloadPtr create(const Token& op, std::vector<ParamPtr> parameters,
                                TokenPath returnTypeSegments);
    // Public because the pool constructs the node through std::allocate_shared, outside the class.
    OperatorOverload(CreateKey, const Token& op, std::vector<ParamPtr> parameters,
                     TokenPath returnTypeSegments);

    OpOverloadPtr asOperatorOverload() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~OperatorOverload() override;

    Token getOpToken() const { return op; }
    TokenType getOpTokenType() const { return op.type; }
    const std::vector<ParamPtr>& getParameters() const { return parameters; }
    void appendToParameters(ParamPtr parameter);
    const TokenPath& getReturnTypeSegments() const { return returnTypeSegments; }
    TypePtr getReturnType() const { return returnType; }
    void setReturnType(TypePtr type) { returnType = std::move(type); }
    DocPtr getOwningDocument() const { return owningDocument; }
    void setOwningDocument(DocPtr document) { owningDocument = std::move(document); }
    // The key the native implementation is registered under, such as
    // "Math::operator_+::Math.Matrix3x3::Math.Matrix3x3".
    std::string toKey() const;

private:
    Token op;
    std::vector<ParamPtr> parameters;
    // Stays unchanged through binding and unbind, so the return type can be bound again from it.
    TokenPath returnTypeSegments;
    // Null until setReturnType and again after unbind.
    TypePtr returnType;
    // A strong reference: while it is set, this node keeps the document alive.
    DocPtr owningDocument;
};

}  // namespace Korvo
