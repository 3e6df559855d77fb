#pragma once
// Rejects top-level models and variables whose namespaced name is declared
// more than once across all documents, and members that redeclare a symbol a
// base model already introduces (error 20006).

#include <memory>
#include <string>
#include <unordered_map>

#include "korvo.analysis/BaseChainIndex.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Token.h"

namespace Korvo {

class ErrorReporter;

class InvalidateGlobalDuplicateSymbolsVisitor : NodeVisitor {
public:
    InvalidateGlobalDuplicateSymbolsVisitor(std::unordered_map<std::string, unsigned long> counts,
                                            std::shared_ptr<ErrorReporter> reporter);

    void validate(const DocPtr& document);
    // The number of declarations of the name; 0 for a name never declared.
    unsigned long getSymbolCount(const std::string& name) const;

private:
    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;
    void visitMethodDeclaration(const MethodDeclPtr& method) override;

    // Reports and rejects a member whose name a base of its owning model
    // already introduces.
    template <typename Declaration>
    void rejectIfBaseDeclares(Declaration& declaration, const Token& at, const std::string& name);

    std::unordered_map<std::string, unsigned long> counts;
    std::shared_ptr<ErrorReporter> reporter;
    // Where each duplicated name was met first, for the notes of the others.
    struct FirstMet {
        Token at;
        std::string sourceId;
    };
    std::unordered_map<std::string, FirstMet> firstMet;
    BaseChainIndex baseChains;
};

}  // namespace Korvo
