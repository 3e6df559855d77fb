/*
 * Declares a node visitor that carries the analysis context and its current position, a document
 * and a model, from one visit to the next. Both may be given at construction, for starting below
 * the document level.
 */
#pragma once
// Second declaration check: rejects duplicate operator overloads and removes
// the invalid members of every model.

#include <vector>

#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Token.h"

namespace Korvo {

namespace Analysis {
class AnalysisContext;
}

class Pass2Visitor : public NodeVisitor {
public:
    explicit Pass2Visitor(Analysis::AnalysisContext* context, DocPtr currentDocument = nullptr,
                          ModelDeclPtr currentModel = nullptr);
    ~Pass2Visitor() override;

    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitOperatorOverload(const OpOverloadPtr& overload) override;

    void reportError(unsigned long code, const Token& first, const Token& last);
    void reportError(unsigned long code, const std::vector<Token>& tokens);
    void reportError(unsigned long code, const Token& token);
    void reportError(unsigned long code, unsigned long line, unsigned long column);

private:
    // Static because the answer depends on the two overloads alone, not on the current position.
    static bool duplicates(const OperatorOverload& other, const OperatorOverload& overload);

    // Not owned: the destructor leaves it alone, so the context must outlive the visitor.
    Analysis::AnalysisContext* context;
    DocPtr currentDocument;
    ModelDeclPtr currentModel;
};

}  // namespace Korvo
