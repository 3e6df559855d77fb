#pragma once
// A named setting ".name: value" of a model, an assignment or an import, with
// typed readers of its value.

#include "korvo.nodes/CompactToken.h"
#include "korvo.nodes/Node.h"

namespace Korvo {

class Annotation : public Node, public std::enable_shared_from_this<Annotation> {
public:
    static AnnotationPtr create(Token identifier, ExprPtr value);
    Annotation(CreateKey, Token identifier, ExprPtr value);

    AnnotationPtr asAnnotation() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~Annotation() override;

    Token getIdentifier() const { return identifier.get(); }
    ExprPtr getValue() const { return value; }
    DocPtr getOwningDocument() const { return owningDocument; }
    void setOwningDocument(DocPtr document) { owningDocument = std::move(document); }
    ModelDeclPtr getOwningModel() const { return owningModel; }
    void setOwningModel(ModelDeclPtr model) { owningModel = std::move(model); }
    VarAssignPtr getOwningDeclaration() const { return owningDeclaration; }
    void setOwningDeclaration(VarAssignPtr declaration) { owningDeclaration = std::move(declaration); }
    std::string getSourceIdOrDefault() const;

    bool isTrue() const;
    bool isFalse() const;
    bool isString() const;
    bool isString(const std::string& text) const;
    bool isStringCaseInsensitive(const std::string& text) const;
    // A number (or a negated number) that fits a double.
    bool isNumber() const;
    // Throws std::runtime_error "token xxx was not a string" for a non-constant value.
    std::string asString() const;
    // Throws std::runtime_error "token xxx was not a number" for a non-number value.
    double asReal() const;

private:
    CompactToken identifier;
    ExprPtr value;
    DocPtr owningDocument;
    ModelDeclPtr owningModel;
    VarAssignPtr owningDeclaration;
};

}  // namespace Korvo
