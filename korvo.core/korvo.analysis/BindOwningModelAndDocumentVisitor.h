#pragma once
// First analysis pass: sets the owning document, model and enclosing
// declaration of the nodes of a document, which every later pass reads.

#include <memory>
#include <vector>

#include "korvo.nodes/NodeVisitor.h"

namespace Korvo {

class BindOwningModelAndDocumentVisitor : NodeVisitor {
public:
    BindOwningModelAndDocumentVisitor() = default;

    void bind(const DocPtr& document);

private:
    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;
    void visitMethodDeclaration(const MethodDeclPtr& method) override;

    DocPtr currentDocument;
    ModelDeclPtr currentModel;
    std::vector<VarAssignPtr> enclosingDeclarations;
};

}  // namespace Korvo
