/*
 * Holds what was written for a variable (name, modifier, qualifier, dotted type, initial value)
 * beside links filled in later through setters: its type, a previous type, and the model and
 * document that own it. Of the written parts, the name and the value can be replaced after
 * construction. Unbinding clears the links except the previous type.
 */
#pragma once
// A variable declaration node kept in the node family; nothing builds it from text.

#include "korvo.nodes/CompactToken.h"
#include "korvo.nodes/PackedToken.h"
#include "korvo.nodes/Node.h"

namespace Korvo {

class VarDeclaration : public Node, public std::enable_shared_from_this<VarDeclaration> {
public:
    static VarDeclPtr create(const Token& name, const Token& typeModifier, const Token& typeQualifier,
                             TokenPath typeSegments, ExprPtr value);
    // Public so that the node pool can construct it; the CreateKey argument steers callers to
    // create, which returns the shared pointer that shared_from_this needs.
    VarDeclaration(CreateKey, const Token& name, const Token& typeModifier, const Token& typeQualifier,
                   TokenPath typeSegments, ExprPtr value);

    VarDeclPtr asVarDeclaration() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~VarDeclaration() override;

    Token getNameToken() const { return name.get(); }
    std::string getName() const { return std::string(name.lexeme()); }
    void setName(const std::string& text) { name.setLexeme(text); }
    Token getTypeModifier() const { return typeModifier.get(); }
    Token getTypeQualifier() const { return typeQualifier.get(); }
    const TokenPath& getTypeSegments() const { return typeSegments; }
    std::string typeSegmentsAsString() const;
    ExprPtr getValue() const { return value; }
    void setValue(ExprPtr expression) { value = std::move(expression); }
    TypePtr getType() const { return boundType; }
    void setType(TypePtr type) { boundType = std::move(type); }
    TypePtr getPreviousType() const { return previousType; }
    void setPreviousType(TypePtr type) { previousType = std::move(type); }
    ModelDeclPtr getOwningModel() const { return owningModel; }
    void setOwningModel(ModelDeclPtr model) { owningModel = std::move(model); }
    DocPtr getOwningDocument() const { return owningDocument; }
    void setOwningDocument(DocPtr document) { owningDocument = std::move(document); }
    // Judged by the qualifier's token type, not by its text or the bound type.
    bool isExternal() const { return typeQualifier.type() == TokenType::External; }

private:
    CompactToken name;
    PackedToken typeModifier;
    PackedToken typeQualifier;
    TokenPath typeSegments;
    ExprPtr value;
    TypePtr boundType;
    TypePtr previousType;
    // A shared pointer back to the owner: if the owner also lists this node, the two keep each
    // other alive until unbind.
    ModelDeclPtr owningModel;
    DocPtr owningDocument;
};

}  // namespace Korvo
