/*
 * Holds a parameter's name and its type twice: as the segments written, and as the type bound to
 * them later through setType.
 */
#pragma once
// One parameter "name: Type" of a method or an operator overload.

#include "korvo.nodes/CompactToken.h"
#include "korvo.nodes/Node.h"

namespace Korvo {

class Parameter : public Node, public std::enable_shared_from_this<Parameter> {
public:
    static ParamPtr create(const Token& name, TokenPath typeSegments);
    Parameter(CreateKey, const Token& name, TokenPath typeSegments);

    ParamPtr asParameter() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~Parameter() override;

    Token getNameToken() const { return name.get(); }
    std::string getName() const { return std::string(name.lexeme()); }
    const TokenPath& getTypeSegments() const { return typeSegments; }
    TypePtr getType() const { return type; }
    // Spares the reference count change of getType, but the reference shows later setType and
    // unbind calls and must not outlive the parameter.
    const TypePtr& typeRef() const { return type; }
    void setType(TypePtr bound) { type = std::move(bound); }

private:
    CompactToken name;
    TokenPath typeSegments;
    // Null until setType and after unbind; OperatorOverload::toKey allows for that.
    TypePtr type;
};

}  // namespace Korvo
