/*
 * Computes the value of an expression tree by visiting its nodes, with results passed on a value
 * stack: a visit either pushes its result or marks the evaluation as failed. evalDynamic is the
 * entry point; it clears the failure mark, visits the tree and turns a failure or an exception
 * into an undefined value. Names resolve against the current document and then the current
 * instance, so both have to be set before an expression that uses names is evaluated. Factories,
 * static methods and operators come from the shared context. Numbers, looked-up names, factories,
 * static methods and instances of const models are remembered between evaluations.
 */
#include "korvo.eval/ExpressionEvaluator.h"

#include <spdlog/spdlog.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "korvo.error/CircularDependency.h"
#include "korvo.error/Error.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.nodes/Array.h"
#include "korvo.nodes/BinaryOp.h"
#include "korvo.nodes/Call.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Indexing.h"
#include "korvo.nodes/MemberAccess.h"
#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/OperatorOverload.h"
#include "korvo.nodes/PrimitiveType.h"
#include "korvo.nodes/Unary.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.runtime/Object.h"

namespace Korvo::Core {

namespace {

// The primitive kind bound to an expression, if its bound type is primitive.
std::optional<PrimitiveTypeType> primitiveTypeOf(const std::shared_ptr<Expression>& expression) {
    // A null expression, an expression without a bound type and one with a non-primitive type all
    // give no kind. The operator visits take that as the sign to use an overloaded operator.
    const auto type = expression ? expression->getType() : nullptr;
    if (!type || !type->isPrimitiveType()) return std::nullopt;
    return type->asPrimitiveType()->getTypeType();
}

// Counts the variables whose values are being computed at the same moment, not the variables of a
// document. With 1000 in progress, a reference to one more is refused.
constexpr std::size_t kMaxVariableNesting = 1000;

// Int arithmetic; `overflowed` when the exact result lies outside the range
// of an Int, which no result may wrap around silently.
long intOp(const std::string& op, long left, long right, bool& known, bool& overflowed) {
    // The builtins compute the exact result and report whether it fits a long: the largest long
    // plus 1 sets `overflowed`, and the wrapped result must then not be used.
    long result = 0;
    known = true;
    if (op == "+") {
        overflowed = __builtin_add_overflow(left, right, &result);
    } else if (op == "-") {
        overflowed = __builtin_sub_overflow(left, right, &result);
    } else if (op == "*") {
        overflowed = __builtin_mul_overflow(left, right, &result);
    } else {
        // `overflowed` is not written for an unknown operator, so the caller must initialise it,
        // and must check `known` before it uses the 0 returned here.
        known = false;
    }
    return result;
}

// The "C" locale, in which a number's text means the same whatever locale
// the process has chosen (a decimal comma would otherwise cut "0.25" to 0).
locale_t cLocale() {
    // Created on the first call and kept for the rest of the process, so callers must not free it.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// Division is absent because applyBinaryOp handles it before it gets here; an unknown operator
// clears `known` and the 0.0 is then meaningless.
double realOp(const std::string& op, double left, double right, bool& known) {
    known = true;
    if (op == "+") return left + right;
    if (op == "-") return left - right;
    if (op == "*") return left * right;
    known = false;
    return 0.0;
}

// Restores the current document and the set of variables in progress when a
// variable's value is done, also when a native function throws.
class VariableScope {
public:
    // A variable without a document of its own is evaluated in the document already current. The
    // parameter `current` refers to the evaluator's own member, so assigning it here switches the
    // document for the whole evaluator.
    VariableScope(std::shared_ptr<Document>& current, std::unordered_set<const VarAssignment*>& inProgress,
                  const VarAssignment* variable, std::shared_ptr<Document> own)
        : current(current), saved(current), inProgress(inProgress), variable(variable) {
        inProgress.insert(variable);
        if (own) current = std::move(own);
    }
    // Runs on every way out of visitVariable once the scope exists, so a variable whose value
    // failed can be evaluated again later without looking like a cycle.
    ~VariableScope() {
        current = saved;
        inProgress.erase(variable);
    }
    // A copy would restore the document and erase the variable a second time, possibly while its
    // value is still being computed.
    VariableScope(const VariableScope&) = delete;
    VariableScope& operator=(const VariableScope&) = delete;

private:
    std::shared_ptr<Document>& current;
    // Holds a share of the outer document, so it stays alive while another one is current.
    std::shared_ptr<Document> saved;
    std::unordered_set<const VarAssignment*>& inProgress;
    const VarAssignment* variable;
};

}  // namespace

// Both arguments must be non-null, since lookups and error reports dereference them without a
// check.
ExpressionEvaluator::ExpressionEvaluator(std::shared_ptr<EvaluatorContext> context,
                                         std::shared_ptr<ErrorReporter> reporter)
    : context(std::move(context)), errorReporter(std::move(reporter)) {}

ExpressionEvaluator::~ExpressionEvaluator() = default;

// The instance is what `this`, a plain property name and a call by plain name refer to. An
// evaluation does not reset it, so the caller must set it again for each new target.
void ExpressionEvaluator::setCurrentInstance(std::shared_ptr<Object> instance) {
    currentInstance = std::move(instance);
}

const std::shared_ptr<Object>& ExpressionEvaluator::getCurrentInstance() const { return currentInstance; }

// The document serves both to look up names and to label error records. visitVariable replaces it
// for the time of a variable's value and puts it back.
void ExpressionEvaluator::setCurrentDocument(std::shared_ptr<Document> document) {
    currentDocument = std::move(document);
}

const std::shared_ptr<Document>& ExpressionEvaluator::getCurrentDocument() const { return currentDocument; }

// Taken at the time of the error, so a failure inside a variable's value is reported against the
// document that owns the variable, not the one that refers to it.
std::string ExpressionEvaluator::sourceId() const {
    return currentDocument ? currentDocument->getSourceId() : "";
}

void ExpressionEvaluator::report(unsigned long code, const Token& at) {
    errorReporter->reportError(Error::create(code, at.line, at.column, sourceId()));
}

Any ExpressionEvaluator::evalDynamic(const std::shared_ptr<Expression>& expression) {
    // Undefined without an error record: a null or invalid expression is not counted as a failure
    // here.
    if (!expression || !expression->isValid()) return Any();
    failed = false;
    // A number met before: most values of a load are.
    if (expression->isConstant()) {
        // A number found here skips the visit and the value stack altogether. The cast relies on
        // isConstant, and the lookup goes by the node's address.
        if (const auto* known = numbers.lookup(static_cast<const Constant*>(expression.get()))) return known->second;
    }
    // The stack may already hold values at this point, so success and clean-up are both measured
    // from this depth rather than from an empty stack.
    const auto depth = valueStack.size();
    try {
        expression->accept(*this);
    } catch (const std::exception& error) {
        // Native code of a bundle threw past the operation that called it.
        SPDLOG_ERROR("Evaluation stopped by an exception: {}", error.what());
        fail(SemanticError::MissingImplementation, expression->getFirstToken());
    } catch (...) {
        SPDLOG_ERROR("Evaluation stopped by an unknown exception");
        fail(SemanticError::MissingImplementation, expression->getFirstToken());
    }
    if (failed || valueStack.size() <= depth) {
        // An aborted visit may leave operands behind; dropping everything above the starting depth
        // keeps them from being taken as the result of a later expression.
        valueStack.resize(depth);
        // A failure that left no record at all would let an incomplete tree
        // pass as a clean load.
        if (errorReporter->getErrorCount() == 0) {
            report(SyntaxError::InvalidExpression, expression->getFirstToken());
        }
        return Any();
    }
    Any value = std::move(valueStack.back());
    valueStack.pop_back();
    return value;
}

// Evaluates a part of a larger expression. The size before the visit goes to takeValue, which can
// then tell a value pushed by this part from one that lay on the stack before. On false, `value`
// is not set and the caller should return at once without pushing.
bool ExpressionEvaluator::evaluate(const std::shared_ptr<Expression>& expression, Any& value) {
    if (!expression) {
        SPDLOG_ERROR("Missing sub-expression");
        fail();
        return false;
    }
    const auto depth = valueStack.size();
    expression->accept(*this);
    return takeValue(depth, value);
}

bool ExpressionEvaluator::takeValue(std::size_t depth, Any& value) {
    // The failure mark is checked before the stack, because a failed visit may have left values
    // above `depth` that are not its result.
    if (failed) return false;
    if (valueStack.size() <= depth) {
        // A node kind that yields no value.
        SPDLOG_ERROR("Expression without a value");
        fail();
        return false;
    }
    value = std::move(valueStack.back());
    valueStack.pop_back();
    return true;
}

// Evaluates from left to right and stops at the first failure; `values` then holds just the
// elements before it and must not be used.
bool ExpressionEvaluator::evaluateAll(const std::vector<ExprPtr>& expressions, std::vector<Any>& values) {
    values.reserve(expressions.size());
    for (const auto& expression : expressions) {
        Any value;
        if (!evaluate(expression, value)) return false;
        values.push_back(std::move(value));
    }
    return true;
}

std::shared_ptr<Object> ExpressionEvaluator::createInstance(const std::shared_ptr<ModelDeclaration>& model,
                                                            std::shared_ptr<Object> owner) {
    // A const model has one shared instance per evaluator. Once it exists it is returned as it is,
    // and `owner` is ignored.
    if (model->isConst()) {
        auto found = constInstances.find(model);
        if (found != constInstances.end()) return found->second;
    }
    const auto factory = lookupExternalFactoryMethod(model);
    std::shared_ptr<Object> object = factory ? (*factory)() : nullptr;
    // A plain Object stands in both when no factory is found and when the factory returns null, so
    // the result is never null.
    if (!object) object = std::make_shared<Object>();
    // The type is set after construction because the factory may belong to a base model: the
    // object must carry the requested model, not the base.
    object->setType(model);
    if (model->isConst()) {
        object->setName(model->getNameWithNamespace("."));
        // Stored only when type and name are set. Every later reference to the model yields this
        // same object, so a change made through one is seen through all.
        constInstances[model] = object;
    } else {
        object->setOwner(owner);
    }
    return object;
}

std::optional<ExpressionEvaluator::Factory> ExpressionEvaluator::lookupExternalFactoryMethod(
    const std::shared_ptr<ModelDeclaration>& model) const {
    // try_emplace stores an empty entry first, so a model without a factory is remembered too and
    // its bases are searched once. A factory added to the context after that search is not seen
    // while the entry remains.
    const auto [entry, added] = factoriesFound.try_emplace(model);
    if (!added) return entry->second;
    std::unordered_set<const ModelDeclaration*> seen;  // a base cycle ends the search
    for (auto current = model; current && seen.insert(current.get()).second; current = current->getExtends()) {
        // The nearest factory wins. If B extends A and only A has one, the first pass misses on
        // B's key, the second finds A's, and the result is stored under B.
        auto found = context->factories.find(current->toFactoryKey());
        if (found != context->factories.end()) return entry->second = found->second;
    }
    return std::nullopt;
}

EvaluatorContext::StaticMethod ExpressionEvaluator::staticMethodOf(const MethodDeclPtr& method) {
    // The null placed here stays when the context has no such method, so a miss is remembered as
    // well; visitCall tests for it before calling.
    const auto [entry, added] = staticMethodsFound.try_emplace(method, nullptr);
    if (added) {
        const auto found = context->staticMethods.find(method->toStaticKey());
        if (found != context->staticMethods.end()) entry->second = found->second;
    }
    return entry->second;
}

void ExpressionEvaluator::addReflectionData(const Any& value, const std::shared_ptr<Type>& type) {
    if (!value.isObject() || !type) return;
    auto object = value.asObject();
    // Native code may return an object that has no type yet; it then gets the declared return
    // type. A type already set is kept, since it may be more specific than the declared one.
    if (!object->getType() && type->isModelDeclaration()) object->setType(type->asModelDeclaration());
}

void ExpressionEvaluator::visitConstant(const ConstantPtr& constant) {
    switch (constant->getTokenType()) {
        case TokenType::Number:
            visitNumber(constant);
            return;
        case TokenType::StringLiteral:
        case TokenType::MultilineString:
            push(Any::fromString(constant->asString()));
            return;
        case TokenType::True:
        case TokenType::False:
            push(Any(constant->getTokenType() == TokenType::True));
            return;
        case TokenType::Identifier:
            break;
        default:
            SPDLOG_ERROR("Corrupt constant node");
            fail();
            return;
    }
    const Token token = constant->getToken();
    if (token.lexeme == "this") {
        push(Any::fromObject(currentInstance));
        return;
    }
    const auto type = constant->getType();
    // A name bound to a method yields the instance on which the method would be called, not a
    // function value.
    if (type && type->isMethodDeclaration()) {
        push(Any::fromObject(currentInstance));
        return;
    }
    // Names of the document come before properties of the instance, so a variable or model hides a
    // property of the same name. A node of any other kind falls through to the property.
    if (const auto node = lookupConstOrVar(token.lexeme)) {
        if (const auto variable = node->asVarAssignment()) {
            visitVariable(variable, token);
            return;
        }
        if (const auto model = node->asModelDeclaration()) {
            push(Any::fromObject(createInstance(model, nullptr)));
            return;
        }
    }
    // With no current instance the value is undefined, which ends in the same NotInstantiated
    // error as a property that has no value yet.
    Any value = currentInstance ? currentInstance->getDynamic(token.lexeme) : Any();
    if (value.isUndefined()) {
        fail(SemanticError::NotInstantiated, token);
        return;
    }
    push(std::move(value));
}

NodePtr ExpressionEvaluator::lookupConstOrVar(const std::string& name) {
    if (!currentDocument) return nullptr;
    DocumentNames& names = namesFound[currentDocument.get()];
    // The key is a bare address, so the entry holds the document itself: the address cannot pass
    // to another document while its names are stored here.
    if (!names.document) names.document = currentDocument;
    const auto [found, added] = names.nodes.try_emplace(name);
    // A name that was not found is stored as null, so a property name used often searches the
    // document once.
    if (added) found->second = currentDocument->nsLookupConstOrVar(name);
    return found->second;
}

void ExpressionEvaluator::visitNumber(const ConstantPtr& constant) {
    if (const auto* known = numbers.lookup(constant.get())) {
        push(known->second);
        return;
    }
    const auto depth = valueStack.size();
    readNumber(constant);
    // Only a number that was read successfully is stored; a bad one is read, and reported, anew
    // each time. The entry holds the constant, which keeps the address used as key from being
    // reused.
    if (!failed && valueStack.size() > depth) numbers.insert(constant.get(), {constant, valueStack.back()});
}

void ExpressionEvaluator::readNumber(const ConstantPtr& constant) {
    const Token token = constant->getToken();
    const auto kind = primitiveTypeOf(constant);
    if (kind == PrimitiveTypeType::Int) {
        const char* begin = token.lexeme.data();
        const char* end = begin + token.lexeme.size();
        long value = 0;
        // from_chars stops at the first character that does not fit, hence the test of read.ptr:
        // "12x" reads 12 but leaves "x" and is refused as an invalid expression.
        const auto read = std::from_chars(begin, end, value);
        if (read.ec == std::errc::result_out_of_range) {
            fail(SemanticError::IntValueOutOfBounds, token);
        } else if (read.ec != std::errc() || read.ptr != end) {
            fail(SyntaxError::InvalidExpression, token);
        } else {
            push(Any(value));
        }
        return;
    }
    if (kind == PrimitiveTypeType::Real) {
        // Both readers round correctly, so a text that from_chars takes
        // whole gives the very double strtod gives; strtod reads the rest.
        double quick = 0.0;
        const char* last = token.lexeme.data() + token.lexeme.size();
        const auto read = std::from_chars(token.lexeme.data(), last, quick);
        if (read.ec == std::errc() && read.ptr == last) {
            push(Any(quick));
            return;
        }
        const char* begin = token.lexeme.c_str();
        char* end = nullptr;
        // strtod_l sets errno on a range error but does not clear it on success, so an old ERANGE
        // would otherwise be taken for this number's.
        errno = 0;
        const double value = ::strtod_l(begin, &end, cLocale());
        if (end == begin) {
            fail(SyntaxError::InvalidExpression, token);
        } else if (errno == ERANGE && std::isinf(value)) {
            // Too large for a double; a value too small to represent keeps
            // the nearest double.
            errorReporter->reportError(StringParameterError::create(SemanticError::RealValueOutOfBounds, token.line,
                                                                    token.column, sourceId(), token.lexeme));
            fail();
        } else {
            push(Any(value));
        }
        return;
    }
    fail();
}

void ExpressionEvaluator::visitVariable(const VarAssignPtr& variable, const Token& at) {
    const auto value = variable->getValue();
    if (!value) {
        fail();
        return;
    }
    // Tested before the cycle check, so a cycle of 1000 or more variables ends here as an invalid
    // expression and not as a cycle.
    if (variablesInProgress.size() >= kMaxVariableNesting) {
        // Each level costs stack; a chain this long is refused, not followed.
        SPDLOG_ERROR("Top-level variables refer to each other more than {} levels deep", kMaxVariableNesting);
        fail(SyntaxError::InvalidExpression, at);
        return;
    }
    // A variable met again while its own value is being computed is a cycle. For a = b and b = a,
    // visiting a and then b leads back to a, which is still in progress.
    if (variablesInProgress.count(variable.get()) != 0) {
        reportCycle(variable, at);
        fail();
        return;
    }
    // The value's names must resolve where the variable was declared, not where it is used. The
    // scope has to live until accept returns.
    VariableScope scope(currentDocument, variablesInProgress, variable.get(), variable->getOwningDocument());
    // The result stays on the stack as the value of the reference. It is not remembered, so each
    // reference computes the variable again.
    value->accept(*this);
}

void ExpressionEvaluator::reportCycle(const VarAssignPtr& variable, const Token& at) {
    if (!cyclicVariables.insert(variable.get()).second) return;  // one record per variable
    // The analysis may have reported the cycle already; then one record is enough.
    for (const auto& error : errorReporter->getErrors()) {
        const auto code = error->getErrorCode();
        // Records made here are left out of the comparison; otherwise the first cycle found by
        // this evaluator would silence the report for every other cyclic variable.
        if ((code == SemanticError::CycleFound || code == SemanticError::CircularDependency) &&
            ownCycleRecords.count(error.get()) == 0) {
            return;
        }
    }
    auto record = CircularDependency::create(at.line, at.column, sourceId(),
                                             variable->targetSegmentsAsString());
    // The address is noted before the record is moved to the reporter, since `record` can no
    // longer be used afterwards.
    ownCycleRecords.insert(record.get());
    errorReporter->reportError(std::move(record));
}

void ExpressionEvaluator::visitMemberAccess(const MemberAccessPtr& access) {
    if (access->isFlat() && currentDocument) {
        // The whole dotted name is tried first, as it may name a variable or model with a
        // namespace. If it does not, the receiver is evaluated, and a receiver that is flat too
        // goes through the same lookup with its shorter name: a.b.c, then a.b.
        if (const auto node = lookupConstOrVar(access->toFlatString(false, false))) {
            if (const auto variable = node->asVarAssignment()) {
                if (!variable->getValue() || !variable->getMembers().empty()) {
                    SPDLOG_ERROR("Corrupt var declaration node");
                    fail();
                    return;
                }
                visitVariable(variable, access->getLastToken());
                return;
            }
            if (const auto model = node->asModelDeclaration()) {
                push(Any::fromObject(createInstance(model, nullptr)));
                return;
            }
        }
    }
    Any receiver;
    if (!evaluate(access->getReceiver(), receiver)) return;
    // A receiver that is not an object has no members; it gives undefined and so the same error as
    // a member without a value.
    Any value = receiver.isObject() ? receiver.asObject()->getDynamic(access->getMemberToken().lexeme) : Any();
    if (value.isUndefined()) {
        fail(SemanticError::NotInstantiated, access->getLastToken());
        return;
    }
    push(std::move(value));
}

void ExpressionEvaluator::visitArray(const ArrayPtr& array) {
    std::vector<Any> elements;
    if (!evaluateAll(array->getElements(), elements)) return;
    push(Any(std::move(elements)));
}

void ExpressionEvaluator::visitIndexing(const IndexingPtr& indexing) {
    Any receiver;
    Any index;
    if (!evaluate(indexing->getReceiver(), receiver)) return;
    if (!evaluate(indexing->getIndex(), index)) return;
    if (!receiver.isArray() || !index.isInt()) {
        fail();
        return;
    }
    const auto& elements = receiver.asArray();
    // The cast lets one comparison cover both ends: -1 becomes the largest unsigned long, which no
    // array size exceeds.
    const auto position = static_cast<unsigned long>(index.asInt());  // negative is out of range
    if (position >= elements.size()) {
        fail(SemanticError::IndexOutOfBounds, indexing->getIndex()->getFirstToken());
        return;
    }
    push(elements[position]);
}

void ExpressionEvaluator::visitUnary(const UnaryPtr& unary) {
    Any operand;
    if (!evaluate(unary->getOperand(), operand)) return;
    // The operand's type decides between built-in negation and an overload, while the type of the
    // whole expression decides below whether the result is an Int or a Real.
    if (!primitiveTypeOf(unary->getOperand())) {
        visitOverloadedOperator(unary->getOverloadedOperator(), unary->getOperatorToken(), true, operand, Any());
        return;
    }
    try {
        const auto kind = primitiveTypeOf(unary);
        if (kind == PrimitiveTypeType::Real) {
            push(Any(-operand.asReal()));
        } else if (kind == PrimitiveTypeType::Int) {
            long negated = 0;
            // Negating the smallest long has no result in range; subtracting from 0 with the check
            // turns that one case into an error.
            if (__builtin_sub_overflow(0L, operand.asInt(), &negated)) {
                fail(SemanticError::IntValueOutOfBounds, unary->getOperatorToken());
                return;
            }
            push(Any(negated));
        } else {
            fail();
        }
    } catch (const std::exception& error) {
        SPDLOG_DEBUG("Operand of {} is not a number: {}", unary->getOpStr(), error.what());
        fail(SemanticError::MissingImplementation, unary->getOperatorToken());
    }
}

void ExpressionEvaluator::visitBinaryOp(const BinaryOpPtr& binaryOp) {
    // The binary operations down the left operands, computed innermost first
    // in a loop, so that a long sum does not nest calls.
    std::vector<const BinaryOp*> chain{binaryOp.get()};
    while (chain.back()->lhsRef() && chain.back()->lhsRef()->isBinaryOp()) {
        chain.push_back(static_cast<const BinaryOp*>(chain.back()->lhsRef().get()));
    }
    Any left;
    if (!evaluate(chain.back()->lhsRef(), left)) return;
    for (std::size_t i = chain.size(); i-- > 0;) {
        const auto depth = valueStack.size();
        applyBinaryOp(*chain[i], left);
        // The outermost result stays on the stack as this visit's value.
        if (i == 0 || !takeValue(depth, left)) return;
    }
}

void ExpressionEvaluator::applyBinaryOp(const BinaryOp& binaryOp, const Any& left) {
    Any right;
    // The right operand is evaluated before the kinds are looked at, so an error inside it is
    // reported ahead of a missing operator.
    if (!evaluate(binaryOp.rhsRef(), right)) return;
    const auto leftKind = primitiveTypeOf(binaryOp.lhsRef());
    const auto rightKind = primitiveTypeOf(binaryOp.rhsRef());
    if (!leftKind || !rightKind) {
        visitOverloadedOperator(binaryOp.getOverloadedOperator(), binaryOp.getOperatorToken(), false, left, right);
        return;
    }
    const std::string op = binaryOp.getOpStr();
    try {
        bool known = false;
        if (op == "/") {
            // Division goes through doubles even for two Ints, so 7 / 2 gives 3.5 and not 3. The
            // comparison also catches -0.0.
            if (right.asReal() == 0.0) {
                fail(SemanticError::DivisionByZero, binaryOp.getRhs()->getFirstToken());
                return;
            }
            push(Any(left.asReal() / right.asReal()));
            return;
        }
        if (leftKind == PrimitiveTypeType::Int && rightKind == PrimitiveTypeType::Int) {
            bool overflowed = false;
            const long result = intOp(op, left.asInt(), right.asInt(), known, overflowed);
            if (overflowed) {
                fail(SemanticError::IntValueOutOfBounds, binaryOp.getOperatorToken());
                return;
            }
            if (known) push(Any(result));
        } else {
            // Reached when at least one side is not an Int, so a mixed pair such as 1 + 0.5 is
            // computed in doubles and gives a Real.
            const double result = realOp(op, left.asReal(), right.asReal(), known);
            if (known) push(Any(result));
        }
        if (!known) fail();
    } catch (const std::exception& error) {
        SPDLOG_DEBUG("Operand of {} is not a number: {}", op, error.what());
        fail(SemanticError::MissingImplementation, binaryOp.getOperatorToken());
    }
}

void ExpressionEvaluator::visitOverloadedOperator(const OpOverloadPtr& overload, const Token& at, bool unary,
                                                  const Any& left, const Any& right) {
    if (!overload) {
        fail();
        return;
    }
    const std::string key = overload->toKey();
    Any result;
    try {
        if (unary) {
            auto found = context->unaryOperatorMethods.find(key);
            if (found != context->unaryOperatorMethods.end()) result = found->second(left);
        } else {
            auto found = context->binaryOperatorMethods.find(key);
            if (found != context->binaryOperatorMethods.end()) result = found->second(left, right);
        }
    } catch (const std::exception& error) {
        SPDLOG_DEBUG("Operator {} threw: {}", key, error.what());
        result = Any();
    } catch (...) {
        SPDLOG_DEBUG("Operator {} threw", key);
        result = Any();
    }
    // An operator that is not registered, one that threw and one that returned undefined all end
    // here with the same error; only the debug log tells them apart.
    if (result.isUndefined()) {
        fail(SemanticError::MissingImplementation, at);
        return;
    }
    addReflectionData(result, overload->getReturnType());
    push(std::move(result));
}

void ExpressionEvaluator::visitCall(const CallPtr& call) {
    std::vector<Any> arguments;
    // Arguments are evaluated before the receiver, so when both would fail it is the argument's
    // error that is reported.
    if (!evaluateAll(call->getArguments(), arguments)) return;
    const auto method = call->getMethod();
    if (!method) {
        fail();
        return;
    }
    const auto callee = call->getReceiver();
    Any result;
    if (method->isStatic()) {
        const auto owningModel = method->getOwningModel();
        if (!owningModel) {
            SPDLOG_ERROR("Missing owning model on method declaration {}", method->getName());
            fail();
            return;
        }
        try {
            // The arguments are the method's own: nothing reads them after the call.
            if (const auto found = staticMethodOf(method)) result = found(std::move(arguments));
        } catch (const std::exception& error) {
            SPDLOG_DEBUG("Static method {} threw: {}", method->toStaticKey(), error.what());
            result = Any();
        } catch (...) {
            SPDLOG_DEBUG("Static method {} threw", method->toStaticKey());
            result = Any();
        }
        finishCall(std::move(result), method, callee.get());
        return;
    }
    std::shared_ptr<Object> target;
    const bool named = callee && callee->isConstant() &&
                       static_cast<const Constant&>(*callee).getTokenType() == TokenType::Identifier;
    if (named) {
        // A call by plain name goes to the current instance. If there is none, `target` stays
        // null, nothing is called and finishCall reports a missing implementation.
        target = currentInstance;
    } else if (callee && callee->isMemberAccess()) {
        Any receiver;
        // Only the part before the method name is evaluated; visiting the whole callee would look
        // the method up as a property.
        if (!evaluate(callee->asMemberAccess()->getReceiver(), receiver)) return;
        if (receiver.isObject()) target = receiver.asObject();
    } else {
        SPDLOG_ERROR("Corrupt call");
        fail();
        return;
    }
    if (target) {
        try {
            result = target->callDynamic(method->getName(), arguments);
        } catch (const std::exception& error) {
            SPDLOG_DEBUG("Method {} threw: {}", method->getName(), error.what());
            result = Any();
        } catch (...) {
            SPDLOG_DEBUG("Method {} threw", method->getName());
            result = Any();
        }
    }
    finishCall(std::move(result), method, callee.get());
}

void ExpressionEvaluator::finishCall(Any result, const MethodDeclPtr& method, const Expression* callee) {
    // Static and instance calls both end here, so an undefined result means failure for either: a
    // native method cannot use it to say that it has nothing to return.
    if (result.isUndefined()) {
        fail(SemanticError::MissingImplementation, callee ? callee->getLastToken() : Token::None());
        return;
    }
    addReflectionData(result, method->getReturnType());
    push(std::move(result));
}

}  // namespace Korvo::Core
