/*
 * Keeps what was written in the source apart from what is bound to it later. The tokens,
 * parameters and return type segments come in through create, while the return type and the owning
 * model are null until their setters are called and again after unbind. The qualifier and name are
 * stored in reduced forms, so their getters build a new token or string on each call.
 */
#pragma once
// A method of a model: optional "static", name, parameters, optional return type.

#include "korvo.nodes/CompactToken.h"
#include "korvo.nodes/PackedToken.h"
#include "korvo.nodes/Type.h"

namespace Korvo {

class MethodDeclaration : public Type, public std::enable_shared_from_this<MethodDeclaration> {
public:
    static MethodDeclPtr create(const Token& qualifier, const Token& name, std::vector<ParamPtr> parameters,
                                TokenPath returnTypeSegments);
    MethodDeclaration(CreateKey, const Token& qualifier, const Token& name, std::vector<ParamPtr> parameters,
                      TokenPath returnTypeSegments);

    MethodDeclPtr asMethodDeclaration() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~MethodDeclaration() override;

    std::string toString() const override;
    std::string toKey() const override;
    // A method is assignable to nothing.
    bool isAssignableTo(const TypePtr& target) const override;

    Token getQualifierToken() const { return qualifier.get(); }
    // Decided by the kind of the qualifier token, not its text.
    bool isStatic() const { return qualifier.type() == TokenType::Static; }
    Token getNameToken() const { return name.get(); }
    std::string getName() const { return std::string(name.lexeme()); }
    const std::vector<ParamPtr>& getParameters() const { return parameters; }
    void appendToParameters(ParamPtr parameter);
    const TokenPath& getReturnTypeSegments() const { return returnTypeSegments; }
    TypePtr getReturnType() const { return returnType; }
    void setReturnType(TypePtr type) { returnType = std::move(type); }
    ModelDeclPtr getOwningModel() const { return owningModel; }
    void setOwningModel(ModelDeclPtr model) { owningModel = std::move(model); }
    std::string getSourceIdOrDefault() const;
    // The key a static native is registered under, such as "Math::Vec3::fromXYZ";
    // empty without an owning model.
    std::string toStaticKey() const;

private:
    PackedToken qualifier;
    CompactToken name;
    std::vector<ParamPtr> parameters;
    TokenPath returnTypeSegments;
    // The type bound for returnTypeSegments; null does not tell whether a return type was written.
    TypePtr returnType;
    // Source of the key prefix and the source id. It is held as a strong pointer, so the method
    // keeps its model alive until unbind.
    ModelDeclPtr owningModel;
};

}  // namespace Korvo
