#pragma once
// Records in each model the member paths it extends: members whose type
// receives further members through nested declarations in that model.

#include "korvo.nodes/NodeVisitor.h"

namespace Korvo {

class BindExtendedSymbolsVisitor : NodeVisitor {
public:
    BindExtendedSymbolsVisitor() = default;

    void bind(const DocPtr& document);

private:
    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;
};

}  // namespace Korvo
