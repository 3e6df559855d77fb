#pragma once
// Rejects a second declaration of one name within one scope (the top level of
// a document, or one model) with error 20006; the first declaration stays.

#include <memory>
#include <string>
#include <unordered_set>

#include "korvo.error/NoteBudget.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Token.h"

namespace Korvo {

class ErrorReporter;

class InvalidateLocalDuplicateSymbolsVisitor : NodeVisitor {
public:
    explicit InvalidateLocalDuplicateSymbolsVisitor(std::shared_ptr<ErrorReporter> reporter);

    void validate(const DocPtr& document);

private:
    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;
    void visitMethodDeclaration(const MethodDeclPtr& method) override;

    // Reports and rejects the declaration when its name was already seen in
    // this scope; enters the name otherwise.
    template <typename Declaration>
    void rejectIfSeen(Declaration& declaration, const Token& at, const std::string& name);
    // Starts a scope without names: the top level of the document, or the model.
    void newScope(const Node* owner);

    std::shared_ptr<ErrorReporter> reporter;
    std::unordered_set<std::string> seen;
    const Node* scope = nullptr;  // where the first declaration of a seen name is found again
    NoteBudget searches;
};

}  // namespace Korvo
