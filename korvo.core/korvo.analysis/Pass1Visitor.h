#pragma once
// First declaration check: binds base models and declared types, checks
// const bases and operator and parameter lists, records the symbols each
// model introduces, and removes rejected members.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "korvo.error/NoteBudget.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Token.h"
#include "korvo.nodes/TokenPath.h"

namespace Korvo {

namespace Analysis {
class AnalysisContext;
}

class Pass1Visitor : public NodeVisitor {
public:
    explicit Pass1Visitor(Analysis::AnalysisContext* context, DocPtr currentDocument = nullptr,
                          ModelDeclPtr currentModel = nullptr);
    ~Pass1Visitor() override;

    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;
    void visitMethodDeclaration(const MethodDeclPtr& method) override;
    void visitParameter(const ParamPtr& parameter) override;
    void visitOperatorOverload(const OpOverloadPtr& overload) override;

    void reportError(unsigned long code, const Token& first, const Token& last);
    void reportError(unsigned long code, const TokenPath& tokens);
    void reportError(unsigned long code, const Token& token);
    // 20001 at the type as written, with a note that names it and the
    // nearest types the document sees (or, for `ownModel`, why it is refused).
    void reportTypeNotFound(const TokenPath& typeSegments, bool ownModel = false);

private:
    // A type name looked up from the current document; null without one.
    std::shared_ptr<Type> findType(const TokenPath& segments);
    // Resolves the types of a parameter list and rejects repeated names.
    void checkParameters(const std::vector<ParamPtr>& parameters);
    // Reports and breaks a base chain that leads back to the model.
    void breakBaseCycle(const ModelDeclPtr& model);
    bool leadsBack(const ModelDeclaration& model);

    Analysis::AnalysisContext* context;
    NoteBudget searches;
    DocPtr currentDocument;
    ModelDeclPtr currentModel;
    // Order in which models were visited, to report cycle members in that order.
    std::unordered_map<const ModelDeclaration*, std::size_t> visitOrder;
    // For a model on a base chain, the last model of the chain when last walked.
    std::unordered_map<const ModelDeclaration*, const ModelDeclaration*> chainEnds;
};

}  // namespace Korvo
