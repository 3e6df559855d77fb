#pragma once
// Rejects declarations nested in another assignment's block or written with a
// dotted target, for loading contexts that do not allow them (error 20014).

#include <memory>

#include "korvo.nodes/NodeVisitor.h"

namespace Korvo {

class ErrorReporter;

class InvalidateNestedDeclarationsVisitor : NodeVisitor {
public:
    explicit InvalidateNestedDeclarationsVisitor(std::shared_ptr<ErrorReporter> reporter);

    void validate(const DocPtr& document);

private:
    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;

    std::shared_ptr<ErrorReporter> reporter;
};

}  // namespace Korvo
