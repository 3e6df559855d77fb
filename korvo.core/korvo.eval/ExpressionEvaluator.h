#pragma once
// Computes the value of one analysed expression as an Any on a value stack,
// and creates the runtime objects of model declarations.

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Token.h"
#include "korvo.runtime/Any.h"
#include "korvo.runtime/EvaluatorContext.h"
#include "korvo.utils/InsertionOrderedMap.h"

namespace Korvo {
class Error;
class ErrorReporter;
}  // namespace Korvo

namespace Korvo::Core {

class Object;

class ExpressionEvaluator : private NodeVisitor {
public:
    using Factory = EvaluatorContext::Factory;

    ExpressionEvaluator(std::shared_ptr<EvaluatorContext> context, std::shared_ptr<ErrorReporter> reporter);
    ~ExpressionEvaluator() override;

    // The value, or Undefined when it cannot be computed (the cause is reported).
    Any evalDynamic(const std::shared_ptr<Expression>& expression);
    // A new object of the model, or the one instance of a const model.
    std::shared_ptr<Object> createInstance(const std::shared_ptr<ModelDeclaration>& model,
                                           std::shared_ptr<Object> owner);
    // The factory of the model or of its nearest extended model that has one.
    // Found once per model: the registry does not change while an evaluator lives.
    std::optional<Factory> lookupExternalFactoryMethod(const std::shared_ptr<ModelDeclaration>& model) const;
    // Gives an object value its model declaration when it has none.
    static void addReflectionData(const Any& value, const std::shared_ptr<Type>& type);

    // What "this" denotes, and the document whose names and source id a value uses.
    void setCurrentInstance(std::shared_ptr<Object> instance);
    const std::shared_ptr<Object>& getCurrentInstance() const;
    void setCurrentDocument(std::shared_ptr<Document> document);
    const std::shared_ptr<Document>& getCurrentDocument() const;

private:
    void visitConstant(const ConstantPtr& constant) override;
    void visitCall(const CallPtr& call) override;
    void visitMemberAccess(const MemberAccessPtr& access) override;
    void visitArray(const ArrayPtr& array) override;
    void visitUnary(const UnaryPtr& unary) override;
    void visitBinaryOp(const BinaryOpPtr& binaryOp) override;
    void visitIndexing(const IndexingPtr& indexing) override;

    // Visits a sub-expression and takes its value off the stack; false when it failed.
    bool evaluate(const std::shared_ptr<Expression>& expression, Any& value);
    // Takes the value a visit left above `depth` off the stack; false when it failed.
    bool takeValue(std::size_t depth, Any& value);
    // Computes one binary operation whose left operand has the value `left`.
    void applyBinaryOp(const BinaryOp& binaryOp, const Any& left);
    // The values of the expressions in order; false as soon as one failed.
    bool evaluateAll(const std::vector<ExprPtr>& expressions, std::vector<Any>& values);
    // A number literal's value, read from its text the first time only.
    void visitNumber(const ConstantPtr& constant);
    void readNumber(const ConstantPtr& constant);
    // The top-level variable or const model of the current document that
    // the name denotes, or null. An identifier of a model is met again for
    // every object the model makes, and most name a member, not a top-level
    // node, so each answer is kept, found or not.
    NodePtr lookupConstOrVar(const std::string& name);
    // A top-level variable's value, computed in its own document; a variable
    // met again while its own value is computed is a cycle and fails.
    void visitVariable(const VarAssignPtr& variable, const Token& at);
    void reportCycle(const VarAssignPtr& variable, const Token& at);
    void visitOverloadedOperator(const OpOverloadPtr& overload, const Token& at, bool unary, const Any& left,
                                 const Any& right);
    // A call's result, or its failure reported at the callee's last token,
    // which is read only then.
    void finishCall(Any result, const MethodDeclPtr& method, const Expression* callee);
    // The native code of a static method, found once per declaration; null when none is registered.
    EvaluatorContext::StaticMethod staticMethodOf(const MethodDeclPtr& method);

    // The source id of the records: the current document's.
    std::string sourceId() const;
    void report(unsigned long code, const Token& at);
    void fail() { failed = true; }
    // Reports the cause of the failure at `at`, then fails.
    void fail(unsigned long code, const Token& at) {
        report(code, at);
        fail();
    }
    void push(Any value) { valueStack.push_back(std::move(value)); }

    std::deque<Any> valueStack;
    std::shared_ptr<Object> currentInstance;
    std::shared_ptr<EvaluatorContext> context;
    std::unordered_map<std::shared_ptr<ModelDeclaration>, std::shared_ptr<Object>> constInstances;
    // Every object of a model asks for the same factory; the search builds a
    // key text for the model and each base, so its answer is kept.
    mutable std::unordered_map<std::shared_ptr<ModelDeclaration>, std::optional<Factory>> factoriesFound;
    std::unordered_map<MethodDeclPtr, EvaluatorContext::StaticMethod> staticMethodsFound;
    // The literals of a model are met again for every object it makes.
    // Kept in one vector, as most literals are met once or twice: no node
    // each. Each entry keeps its literal, so that no other takes its address.
    Internal::InsertionOrderedMap<const Constant*, std::pair<ConstantPtr, Any>> numbers;
    // The answers of lookupConstOrVar by document; the entry keeps its document.
    struct DocumentNames {
        std::shared_ptr<Document> document;
        std::unordered_map<std::string, NodePtr> nodes;
    };
    std::unordered_map<const Document*, DocumentNames> namesFound;
    std::shared_ptr<ErrorReporter> errorReporter;
    std::shared_ptr<Document> currentDocument;
    bool failed = false;
    // Top-level variables whose values are being computed, innermost last.
    std::unordered_set<const VarAssignment*> variablesInProgress;
    // Variables found on a cycle, and the records this evaluator made for them.
    std::unordered_set<const VarAssignment*> cyclicVariables;
    std::unordered_set<const Error*> ownCycleRecords;
};

}  // namespace Korvo::Core
