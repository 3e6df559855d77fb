#pragma once
// Gives a variable typed with a const model and written without a value the
// value of a reference to that model by its namespaced name.

#include "korvo.nodes/NodeVisitor.h"

namespace Korvo {

class BindImplicitRhsVisitor : NodeVisitor {
public:
    BindImplicitRhsVisitor() = default;

    void bind(const DocPtr& document);

private:
    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;
};

}  // namespace Korvo
