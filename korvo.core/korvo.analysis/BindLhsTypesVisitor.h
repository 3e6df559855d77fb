#pragma once
// Resolves every segment of an assignment's target path to the declaration
// that introduces it, and stores the result as the assignment's target types.

#include <cstddef>
#include <memory>
#include <vector>

#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Token.h"

namespace Korvo {

class ErrorReporter;

class BindLhsTypesVisitor : NodeVisitor {
public:
    explicit BindLhsTypesVisitor(std::shared_ptr<ErrorReporter> reporter);

    void bind(DocPtr document);

private:
    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;

    // The declaration of own segment i, or null.
    VarAssignPtr resolveSegment(const VarAssignment& assignment, const ModelDeclPtr& model,
                                const std::vector<Token>& complete, std::size_t i,
                                const std::vector<VarAssignPtr>& resolved) const;
    VarAssignPtr resolveThroughEnclosing(const std::vector<Token>& complete, std::size_t c) const;
    void reportNotFound(const VarAssignment& assignment, std::size_t i);
    void visitNested(const VarAssignPtr& assignment);

    std::shared_ptr<ErrorReporter> reporter;
    ModelDeclPtr currentModel;
    std::vector<VarAssignPtr> enclosingDeclarations;
};

}  // namespace Korvo
