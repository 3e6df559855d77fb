/*
 * Works out the types of the expressions in models and assignments, reports those that do not fit
 * and marks them invalid so that a later visit passes over them. currentDocument says where names
 * are looked up and errors are placed, and currentPath yields the type of "this" and the enclosing
 * model; whoever enters a node on the path pops it again. Operands and receivers are typed before
 * the expression built on them. A model is typed together with its bases, and once its whole chain
 * is done a further visit only repeats the recorded reports.
 */
#include "korvo.analysis/BindExpressionTypesVisitor.h"

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.analysis/DiagnosticNotes.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.error/Error.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.error/ErrorNote.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/VariableNotFound.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Array.h"
#include "korvo.nodes/ArrayType.h"
#include "korvo.nodes/BinaryOp.h"
#include "korvo.nodes/Call.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Indexing.h"
#include "korvo.nodes/MemberAccess.h"
#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/OperatorOverload.h"
#include "korvo.nodes/Parameter.h"
#include "korvo.nodes/PrimitiveType.h"
#include "korvo.nodes/Unary.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

namespace {

bool isNumber(PrimitiveTypeType kind) {
    return kind == PrimitiveTypeType::Real || kind == PrimitiveTypeType::Int;
}

bool isPrimitiveOfKind(const TypePtr& type, PrimitiveTypeType kind) {
    return type && type->isPrimitiveType() && type->asPrimitiveType()->getTypeType() == kind;
}

// The name alone picks the method. The number and types of the arguments play no part in the
// choice and are checked afterwards against the method found.
std::shared_ptr<MethodDeclaration> findMethod(const ModelDeclaration& model, const std::string& name) {
    auto member = model.findFirstMemberOfType(name, NodeType::MethodDeclaration);
    return member ? member->asMethodDeclaration() : nullptr;
}

std::string inQuotes(const std::string& name) {
    return "\"" + name + "\"";
}

std::string noUnaryOperator(const Unary& unary, const TypePtr& operand) {
    return "no operator " + unary.getOperatorToken().lexeme + " for " + DiagnosticNotes::typeName(operand);
}

std::string noBinaryOperator(const BinaryOp& op, const TypePtr& lhs, const TypePtr& rhs) {
    return "no operator " + std::string(op.getOperatorToken().lexeme) + " for " + DiagnosticNotes::typeName(lhs) +
           " and " + DiagnosticNotes::typeName(rhs);
}

}  // namespace

// One type object for each primitive kind is made here and shared by the constants that
// visitConstant() types. The index is set to the extended symbols, the table that isExtended()
// asks about.
BindExpressionTypesVisitor::BindExpressionTypesVisitor(std::shared_ptr<Analysis::AnalysisContext> context,
                                                       std::shared_ptr<ErrorReporter> reporter)
    : reporter(std::move(reporter)),
      context(std::move(context)),
      realType(PrimitiveType::create(PrimitiveTypeType::Real)),
      stringType(PrimitiveType::create(PrimitiveTypeType::String)),
      boolType(PrimitiveType::create(PrimitiveTypeType::Bool)),
      intType(PrimitiveType::create(PrimitiveTypeType::Int)),
      extendedChains(BaseChainIndex::Table::ExtendedSymbols) {}

void BindExpressionTypesVisitor::bind(std::shared_ptr<Document> document) {
    if (document)
        document->accept(*this);
}

void BindExpressionTypesVisitor::bind(std::shared_ptr<ModelDeclaration> model) {
    if (model)
        model->accept(*this);
}

void BindExpressionTypesVisitor::bind(std::shared_ptr<VarAssignment> assignment) {
    if (assignment)
        assignment->accept(*this);
}

// ---- error reporting -------------------------------------------------------

void BindExpressionTypesVisitor::reportError(unsigned long code, const Token& a, const Token& /*b*/) {
    // The error is placed at the first token; the second is not used. VariableNotFound has a
    // record of its own because it carries the name that was looked for, while other codes need
    // only a position. Without a current document the source id is empty.
    const std::string sourceId = currentDocument ? currentDocument->getSourceId() : std::string();
    if (code == SemanticError::VariableNotFound)
        errorTarget().reportError(VariableNotFound::create(a.line, a.column, sourceId, a.lexeme));
    else
        errorTarget().reportError(Error::create(code, a.line, a.column, sourceId));
}

// An empty token list reports nothing, since there is no token to take a position from.
void BindExpressionTypesVisitor::reportError(unsigned long code, const std::vector<Token>& tokens) {
    if (!tokens.empty())
        reportError(code, tokens.front(), tokens.back());
}

void BindExpressionTypesVisitor::reportError(unsigned long code, const Token& token) {
    reportError(code, token, token);
}

void BindExpressionTypesVisitor::reportError(unsigned long code, unsigned long line, unsigned long column) {
    const std::string sourceId = currentDocument ? currentDocument->getSourceId() : std::string();
    errorTarget().reportError(Error::create(code, line, column, sourceId));
}

void BindExpressionTypesVisitor::reportWithNote(unsigned long code, const Token& token, const std::string& note) {
    const std::string sourceId = currentDocument ? currentDocument->getSourceId() : std::string();
    auto record = code == SemanticError::VariableNotFound
                      ? VariableNotFound::create(token.line, token.column, sourceId, token.lexeme)
                      : Error::create(code, token.line, token.column, sourceId);
    errorTarget().reportError(ErrorNote::attach(std::move(record), note));
}

void BindExpressionTypesVisitor::reportWithNote(unsigned long code, unsigned long line, unsigned long column,
                                                const std::string& note) {
    const std::string sourceId = currentDocument ? currentDocument->getSourceId() : std::string();
    errorTarget().reportError(ErrorNote::attach(Error::create(code, line, column, sourceId), note));
}

// The reporter of the context takes precedence. The one given to the constructor is used only when
// there is no context or the context has no reporter, and in that case it must not be null.
ErrorReporter& BindExpressionTypesVisitor::errorTarget() const {
    return context && context->getErrorReporter() ? *context->getErrorReporter() : *reporter;
}

// ---- traversal -------------------------------------------------------------

void BindExpressionTypesVisitor::enterPath(const NodePtr& node) {
    // The first node creates the path and later nodes are appended to it. Popping does not reset
    // currentPath, so a path that has become empty is used again by the next visit.
    if (!currentPath)
        currentPath = TopologicalPath::fromNode(node);
    else
        currentPath->appendNode(node);
}

std::shared_ptr<Type> BindExpressionTypesVisitor::thisType() const {
    // The last element of the this-path, without building the path.
    const std::size_t length = currentPath ? currentPath->thisPathLength() : 0;
    return length == 0 ? nullptr : currentPath->at(length - 1).getType();
}

// Null both without a path and when "this" is something other than a model, so callers have to
// test the result before looking up members.
std::shared_ptr<ModelDeclaration> BindExpressionTypesVisitor::enclosingModel() const {
    auto type = thisType();
    return type && type->isModelDeclaration() ? std::static_pointer_cast<ModelDeclaration>(type) : nullptr;
}

void BindExpressionTypesVisitor::visitDocument(const DocPtr& document) {
    // currentDocument is not set here: models and assignments set it themselves from their owning
    // document, and one without an owner keeps the document that was current before.
    for (const auto& member : document->getMembers())
        if (member && (member->isModelDeclaration() || member->isVarAssignment()))
            member->accept(*this);
}

// The model and then its bases, each on the path after the one it extends,
// in a loop: a long chain of bases costs no stack.
void BindExpressionTypesVisitor::visitModelDeclaration(const ModelDeclPtr& model) {
    std::vector<ModelDeclPtr> entered;
    bool complete = true;
    for (ModelDeclPtr current = model; current;) {
        // A base may come from another document, and the names in its body have to be looked up
        // where it was written. The document is not put back when the chain is left.
        if (auto document = current->getOwningDocument())
            currentDocument = document;
        enterPath(current);
        // The model goes into entered before the loop test, so that the unwinding below also pops
        // the repeated model from the path and lowers its count.
        entered.push_back(current);
        // A model that extends itself through a chain stops at the repeat.
        if (++modelsOnPath[current.get()] != 1) {
            complete = false;
            break;
        }
        // Only models with an owning document are kept as typed. The names in a model without one
        // are looked up in whatever document happens to be current, so the result of one visit
        // need not hold for the next.
        if (current->getOwningDocument() && typedModels.count(current.get()) != 0) {
            repeatTyping(*current);
            break;
        }
        typeModelBody(current);
        auto base = current->getExtends();
        current = base && base->isValid() ? base : nullptr;
    }
    // Each model typed here had its whole chain typed, unless a loop ended
    // it; it is kept as typed when every model below it is.
    bool chainKept = complete;
    // Bases come first, because keepTyped() reads the record of the base. For A extends B extends
    // C, C is kept, then B, then A; if C has no owning document it is not kept, chainKept turns
    // false and B and A are not kept either. Going backwards also pops the path in the reverse
    // order of entering.
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
        const ModelDeclaration* typed = it->get();
        auto kept = typedModels.find(typed);
        if (kept == typedModels.end() && chainKept && typed->getOwningDocument())
            kept = keepTyped(*typed);
        chainKept = chainKept && kept != typedModels.end();
        --modelsOnPath[typed];
        currentPath->pop();
    }
}

std::unordered_map<const ModelDeclaration*, BindExpressionTypesVisitor::TypedModel>::iterator
BindExpressionTypesVisitor::keepTyped(const ModelDeclaration& model) {
    TypedModel record;
    // The reports collected while the body was typed move into the record, so repeatedOf holds
    // only models that are not kept yet.
    if (auto found = repeatedOf.find(&model); found != repeatedOf.end()) {
        record.repeated = std::move(found->second);
        repeatedOf.erase(found);
    }
    const auto base = model.getExtends();
    const auto below = base && base->isValid() ? typedModels.find(base.get()) : typedModels.end();
    // The flag covers the model and the bases below it, which lets repeatTyping() skip a chain
    // without reports after one lookup.
    record.chainRepeats = !record.repeated.empty() || (below != typedModels.end() && below->second.chainRepeats);
    // No document is changed during the unwinding, so this is the document current after the last
    // base was typed, and each model kept in the same pass gets the same one.
    record.documentLeft = currentDocument;
    return typedModels.emplace(&model, std::move(record)).first;
}

void BindExpressionTypesVisitor::typeModelBody(const ModelDeclPtr& model) {
    // Reports from an earlier typing that was not kept would otherwise be recorded twice, since
    // the body is now visited afresh.
    repeatedOf.erase(model.get());
    // This is a stack because a member of the body can lead to the visit of another model. Reports
    // made there belong to the outer bodies too, as visiting those again would come across them
    // again.
    bodiesBeingTyped.push_back(model.get());
    for (const auto& annotation : model->getAnnotations())
        annotation->accept(*this);
    for (const auto& member : model->getMembers())
        if (member)
            member->accept(*this);
    bodiesBeingTyped.pop_back();
}

// For errors that leave their node valid. The other reports of this visitor mark a node invalid,
// which keeps them from coming back, but an index error returns at each visit of the model.
// Recording it for each body being typed lets repeatTyping() give the same reports without
// visiting the body.
void BindExpressionTypesVisitor::reportAgainEachTime(unsigned long code, const Token& token, const std::string& note) {
    reportWithNote(code, token, note);
    const std::string sourceId = currentDocument ? currentDocument->getSourceId() : std::string();
    for (const ModelDeclaration* body : bodiesBeingTyped)
        repeatedOf[body].push_back(Report{code, token.line, token.column, sourceId, note});
}

void BindExpressionTypesVisitor::repeatTyping(const ModelDeclaration& model) {
    const TypedModel& typed = typedModels.at(&model);
    if (typed.chainRepeats) {
        ErrorReporter& target = errorTarget();
        // Goes from the model towards its bases, the order in which the bodies were typed, so the
        // reports come in the same order. If A extends B extends C and only B has a report, A and
        // B carry the flag: nothing is given for A, the report for B, and the loop ends at C.
        for (const ModelDeclaration* at = &model; at;) {
            const auto found = typedModels.find(at);
            if (found == typedModels.end() || !found->second.chainRepeats)
                break;
            for (const auto& report : found->second.repeated) {
                target.reportError(ErrorNote::attach(
                    Error::create(report.code, report.line, report.column, report.sourceId), report.note));
                // The bodies being typed take these reports over, because they too may be kept
                // later and then have to repeat them.
                for (const ModelDeclaration* body : bodiesBeingTyped)
                    repeatedOf[body].push_back(report);
            }
            const auto base = at->getExtends();
            at = base && base->isValid() ? base.get() : nullptr;
        }
    }
    // A full typing would have ended in this document, possibly that of a base. What follows in
    // the caller must find its names in the same place whichever way the model was handled.
    currentDocument = typed.documentLeft;
}

void BindExpressionTypesVisitor::visitVarAssignment(const VarAssignPtr& assignment) {
    // An invalid assignment is left before it enters the path, so its annotations, members and
    // value are not typed either.
    if (!assignment->isValid())
        return;
    if (auto document = assignment->getOwningDocument())
        currentDocument = document;
    enterPath(assignment);
    for (const auto& annotation : assignment->getAnnotations())
        annotation->accept(*this);
    for (const auto& member : assignment->getMembers())
        if (member)
            member->accept(*this);

    if (auto value = assignment->getValue()) {
        value->accept(*this);
        auto target = assignment->getResolvedType();
        auto type = value->getType();
        // Two cases are refused: a value whose type does not fit, and a fitting value for a member
        // to which a base has added members. isExtended() is asked only when the type fits, so
        // asking isAssignableTo() again below is enough to choose the right note.
        if (target && value->isValid() && type && (!type->isAssignableTo(target) || isExtended(assignment))) {
            const std::string member = assignment->completeTargetSegmentsAsString();
            reportWithNote(SemanticError::TypeMismatch, value->getFirstToken(),
                           type->isAssignableTo(target)
                               ? member + " holds members added to its type, so it takes no value of its own"
                               : "found " + DiagnosticNotes::typeName(type) + " where " + member + " takes " +
                                     DiagnosticNotes::typeName(target));
            value->setValid(false);
        }
        // The value alone is marked for a mismatch. The assignment becomes invalid with it only
        // when hasType() is false; otherwise it stays usable for those who refer to it by type.
        if (!value->isValid() && !assignment->hasType())
            assignment->setValid(false);
    }
    currentPath->pop();
}

void BindExpressionTypesVisitor::visitAnnotation(const AnnotationPtr& annotation) {
    if (annotation->isValid())
        if (auto value = annotation->getValue())
            value->accept(*this);
}

void BindExpressionTypesVisitor::visitArray(const ArrayPtr& array) {
    if (!array->isValid())
        return;
    // An empty array has no elements to take a type from, so it gets a type made for this case.
    // Otherwise the elements are typed first, since the array's type is built from the array node
    // itself.
    if (array->getElements().empty()) {
        array->setType(ArrayType::empty());
        return;
    }
    for (const auto& element : array->getElements())
        element->accept(*this);
    array->setType(ArrayType::create(array));
}

bool BindExpressionTypesVisitor::isExtended(const VarAssignPtr& assignment) {
    const auto model = assignment->getOwningModel();
    auto base = model ? model->getExtends() : nullptr;
    if (!base)
        return false;
    // Assignments of one model follow each other and share a base, so the answer for the last base
    // is remembered. When nothing in its chain extends a symbol, the full name of the target need
    // not be built.
    if (base != lastBase) {
        lastBaseExtends = base->extendsAnySymbolInChain();
        lastBase = std::move(base);
    }
    if (!lastBaseExtends)
        return false;
    // The answer is kept for each assignment, which is sound only while no base and no table of
    // extended symbols changes during the pass. The search starts at the base, so what the model
    // itself extends does not count.
    auto [it, inserted] = extendedAssignments.try_emplace(assignment.get(), false);
    if (inserted) {
        // VarAssignment::isExtended, asked of the index.
        it->second = extendedChains.heldAbove(assignment->getOwningModel().get(),
                                              assignment->completeTargetSegmentsAsString());
    }
    return it->second;
}

// ---- constants and names ---------------------------------------------------

void BindExpressionTypesVisitor::visitConstant(const ConstantPtr& constant) {
    if (!constant->isValid())
        return;
    switch (constant->getTokenType()) {
    case TokenType::Number:
        // A point or an exponent makes the number Real: 1.5 and 2e3 are Real, 42 is Int.
        if (constant->getLexeme().find_first_of(".eE") != std::string_view::npos)
            constant->setType(realType);
        else
            constant->setType(intType);
        break;
    case TokenType::StringLiteral:
    case TokenType::MultilineString:
        constant->setType(stringType);
        break;
    case TokenType::True:
    case TokenType::False:
        constant->setType(boolType);
        break;
    case TokenType::Identifier:
        typeIdentifier(constant);
        break;
    default:
        break;
    }
}

void BindExpressionTypesVisitor::typeIdentifier(const ConstantPtr& constant) {
    const std::string name(constant->getLexeme());
    TypePtr type;
    if (name == "this") {
        type = thisType();
    } else {
        // Names visible in the document come before members of the enclosing model, so a member is
        // found only when the lookup gives neither an assignment nor a model. An assignment found
        // without a type does not fall back to a member and ends in the report below.
        auto resolved = currentDocument ? currentDocument->nsLookupConstOrVar(name) : nullptr;
        if (resolved && resolved->isVarAssignment()) {
            type = static_cast<const VarAssignment&>(*resolved).getType();
        } else if (resolved && resolved->isModelDeclaration()) {
            type = std::static_pointer_cast<ModelDeclaration>(resolved);
        } else if (auto model = enclosingModel()) {
            if (auto member = model->findFirstMemberWithType(name))
                type = member->getType();
        }
    }
    constant->setType(type);
    if (!type) {
        auto model = enclosingModel();
        reportWithNote(SemanticError::VariableNotFound, constant->getToken(),
                       DiagnosticNotes::unknownName(model.get(), currentDocument.get(), name, searches.take()));
        constant->setValid(false);
    }
}

// ---- member access ---------------------------------------------------------

void BindExpressionTypesVisitor::visitMemberAccess(const MemberAccessPtr& access) {
    if (!access->isValid())
        return;
    // The member's token is made only for a report; the search takes its name.
    const std::string memberName(access->getMemberLexeme());

    // The whole dotted name is tried first, because it may name a variable or a model directly. In
    // that case the receiver is not visited and no member is set on the access. An assignment that
    // has no type yet falls through to the search by receiver.
    if (access->isFlat() && currentDocument) {
        auto resolved = currentDocument->nsLookupConstOrVar(access->toFlatString(false, false));
        if (resolved && resolved->isVarAssignment() && resolved->asVarAssignment()->getType()) {
            access->setType(resolved->asVarAssignment()->getType());
            return;
        }
        if (resolved && resolved->isModelDeclaration()) {
            access->setType(resolved->asModelDeclaration());
            return;
        }
    }

    auto receiver = access->getReceiver();
    if (!receiver) {
        access->setValid(false);
        return;
    }
    receiver->accept(*this);
    auto receiverType = receiver->getType();
    if (!receiverType || !receiverType->isModelDeclaration()) {
        // An invalid receiver is not reported a second time here, so one unknown name at the front
        // of a long access does not produce an error for each part after it.
        if (receiver->isValid())
            reportWithNote(SemanticError::MemberNotFound, access->getMemberToken(),
                           "a " + DiagnosticNotes::typeName(receiverType) + " has no member " + inQuotes(memberName));
        access->setValid(false);
        return;
    }
    auto receiverModel = receiverType->asModelDeclaration();
    if (auto declaration = receiverModel->findFirstMemberWithType(memberName)) {
        access->setType(declaration->getType());
        access->setMember(declaration);
        return;
    }
    if (!receiver->isValid())
        return;

    // Members introduced by nested declarations of an inherited member.
    VarAssignPtr declaration;
    // Only a flat access can be searched by its tokens. The enclosing model is asked for the full
    // sequence from token 0, then the receiver. When the receiver is not a member access itself,
    // the search in its model starts at token 1, because that model already stands for token 0.
    if (access->isFlat()) {
        std::vector<Token> tokens;
        access->flattenTokensInto(tokens, true);
        if (!tokens.empty()) {
            const std::size_t last = tokens.size() - 1;
            if (auto model = enclosingModel())
                declaration = model->lookupDeclarationFromSegments(tokens, 0, last);
            if (!declaration && receiver->isMemberAccess()) {
                auto found = receiver->asMemberAccess()->lookupDeclarationFromSegments(tokens, last);
                declaration = found ? found->asVarAssignment() : nullptr;
            } else if (!declaration) {
                declaration = receiverModel->lookupDeclarationFromSegments(tokens, 1, last);
            }
        }
    }
    if (declaration && declaration->getType()) {
        access->setType(declaration->getType());
        access->setMember(declaration);
        return;
    }
    reportWithNote(SemanticError::MemberNotFound, access->getMemberToken(),
                   DiagnosticNotes::unknownMember(*receiverModel, memberName, searches.take()));
    access->setValid(false);
}

// ---- operators -------------------------------------------------------------

void BindExpressionTypesVisitor::visitUnary(const UnaryPtr& unary) {
    auto operand = unary->getOperand();
    if (!unary->isValid() || !operand)
        return;
    operand->accept(*this);
    auto type = operand->getType();
    // The operand has no type to check an operator against, so the operation becomes invalid
    // without a report of its own.
    if (!type) {
        unary->setValid(false);
        return;
    }
    if (type->isPrimitiveType()) {
        // A number keeps its type under a unary operator: Int stays Int and Real stays Real. Other
        // primitives are refused here and do not reach the search for overloads, which serves the
        // remaining types.
        if (isNumber(type->asPrimitiveType()->getTypeType())) {
            unary->setType(type);
        } else {
            reportWithNote(SemanticError::TypeMismatch, unary->getFirstToken(), noUnaryOperator(*unary, type));
            unary->setValid(false);
        }
        return;
    }
    auto overload = context->findUnaryOperator(unary->getOperatorToken().type, type);
    if (!overload) {
        reportWithNote(SemanticError::TypeMismatch, unary->getFirstToken(), noUnaryOperator(*unary, type));
        unary->setValid(false);
        return;
    }
    unary->setType(overload->getReturnType());
    unary->setOverloadedOperator(overload);
}

// Arithmetic is defined on numbers only: Int with Int stays Int, any other
// mix of numbers is Real, division is always Real.
std::shared_ptr<Type> BindExpressionTypesVisitor::builtinBinaryType(TokenType op,
                                                                   const std::shared_ptr<PrimitiveType>& lhs,
                                                                   const std::shared_ptr<PrimitiveType>& rhs) const {
    const auto a = lhs->getTypeType();
    const auto b = rhs->getTypeType();
    // Null tells the caller that there is no built-in operator, so adding two strings, for
    // example, ends as a type mismatch.
    if (!isNumber(a) || !isNumber(b))
        return nullptr;
    // This has to come before the comparison of the kinds, or Int divided by Int would be given
    // the type Int.
    if (op == TokenType::Slash)
        return context->getRealType();
    if (a == b)
        return lhs;
    // The kinds differ and both are numbers, so exactly one side is Real: Int with Real gives rhs,
    // Real with Int gives lhs.
    return a == PrimitiveTypeType::Int ? std::static_pointer_cast<Type>(rhs) : std::static_pointer_cast<Type>(lhs);
}

void BindExpressionTypesVisitor::visitBinaryOp(const BinaryOpPtr& op) {
    if (!op->isValid())
        return;
    // The valid binary operations down the left operands, typed innermost
    // first in a loop, so that a long sum does not nest calls.
    std::vector<BinaryOp*> chain{op.get()};
    // For (a + b) + c the chain holds the outer operation, then the inner one. a is visited first,
    // then the inner operation is typed with b, and last the outer one with c. An invalid
    // operation on the left ends the chain, and its own visit returns at once.
    while (true) {
        const ExprPtr& lhs = chain.back()->lhsRef();
        if (!lhs || !lhs->isBinaryOp() || !lhs->isValid())
            break;
        chain.push_back(static_cast<BinaryOp*>(lhs.get()));
    }
    if (const auto& lhs = chain.back()->lhsRef())
        lhs->accept(*this);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        typeBinaryOp(**it);
}

// The rest of typing a binary operation once its left operand is typed.
void BindExpressionTypesVisitor::typeBinaryOp(BinaryOp& op) {
    const auto& lhs = op.lhsRef();
    const auto& rhs = op.rhsRef();
    if (!rhs)
        return;
    // The right operand is visited before the types are tested, so that its errors are reported
    // even when the left one has no type. If either type is missing, the operation stays without a
    // type and nothing is reported for it.
    rhs->accept(*this);
    if (!lhs || !lhs->getType() || !rhs->getType())
        return;

    auto lhsType = lhs->getType();
    auto rhsType = rhs->getType();
    const TokenType operatorType = op.getOperatorType();
    // Two primitives are decided by the built-in rules alone. An overload is searched for only
    // when at least one side is not primitive.
    if (lhsType->isPrimitiveType() && rhsType->isPrimitiveType()) {
        auto type = builtinBinaryType(operatorType, lhsType->asPrimitiveType(), rhsType->asPrimitiveType());
        if (type) {
            op.setType(type);
        } else {
            reportWithNote(SemanticError::TypeMismatch, op.getFirstToken(), noBinaryOperator(op, lhsType, rhsType));
            op.setValid(false);
        }
        return;
    }
    auto overload = context->findBinaryOperator(operatorType, lhsType, rhsType);
    if (!overload) {
        reportWithNote(SemanticError::TypeMismatch, op.getFirstToken(), noBinaryOperator(op, lhsType, rhsType));
        op.setValid(false);
        return;
    }
    op.setType(overload->getReturnType());
    op.setOverloadedOperator(overload);
}

void BindExpressionTypesVisitor::visitIndexing(const IndexingPtr& indexing) {
    if (!indexing->isValid())
        return;
    auto receiver = indexing->getReceiver();
    auto index = indexing->getIndex();
    if (receiver)
        receiver->accept(*this);
    if (index)
        index->accept(*this);
    // Both parts have been visited by now, so errors inside the index are reported although it
    // cannot be checked against an array.
    if (!receiver || !receiver->getType())
        return;
    auto receiverType = receiver->getType();
    if (!receiverType->isArrayType() || receiverType->asArrayType()->isAnonymousArray())
        reportAgainEachTime(SemanticError::TypeMismatch, receiver->getFirstToken(),
                            "found " + DiagnosticNotes::typeName(receiverType) + " where an index takes an array");
    else
        indexing->setType(receiverType->asArrayType()->getTypeOfArray());
    // Checked independently of the receiver, so one expression can give both errors. Only Int will
    // do: an index written 2.0 is Real and is reported.
    if (index && index->getType() && !isPrimitiveOfKind(index->getType(), PrimitiveTypeType::Int))
        reportAgainEachTime(SemanticError::TypeMismatch, index->getFirstToken(),
                            "found " + DiagnosticNotes::typeName(index->getType()) + " where an index takes an Int");
}

// ---- calls -----------------------------------------------------------------

void BindExpressionTypesVisitor::bindMethod(const CallPtr& call, const std::shared_ptr<MethodDeclaration>& method) {
    call->setType(method->getReturnType());
    call->setMethod(method);
}

// The static form: Model.method(...) through a model's dotted name.
bool BindExpressionTypesVisitor::bindStaticCall(const CallPtr& call) {
    // The result says whether the callee names a model, not whether a method was bound. It is also
    // true after an error, which keeps visitCall() from trying the call as one on an instance and
    // reporting it again.
    auto callee = call->getReceiver();
    if (!callee->isMemberAccess() || !currentDocument)
        return false;
    auto access = callee->asMemberAccess();
    if (!access->isFlat())
        return false;
    auto named = currentDocument->nsLookup(access->toFlatString(true, false));
    if (!named || !named->isModelDeclaration())
        return false;
    const auto& model = *named->asModelDeclaration();
    const std::string name = access->getMemberToken().lexeme;
    auto method = findMethod(model, name);
    // A method that exists but is not static is treated like a missing one, since there is no
    // instance to call it on.
    if (method && method->isStatic()) {
        bindMethod(call, method);
        callee->setType(method);
    } else {
        reportWithNote(SemanticError::MethodNotFound, callee->getLastToken(),
                       DiagnosticNotes::unknownMethod(model, name, true, searches.take()));
        call->setValid(false);
    }
    return true;
}

void BindExpressionTypesVisitor::visitCall(const CallPtr& call) {
    auto callee = call->getReceiver();
    if (!call->isValid() || !callee)
        return;
    // A call can be visited more than once. Clearing the method first keeps the checks at the end
    // from using one bound by an earlier visit.
    call->setMethod(nullptr);

    const bool staticForm = bindStaticCall(call);
    // Only a member access or a constant can name a method. Any other callee, such as the result
    // of an indexing, is reported, and the invalid call then skips both the binding and the
    // arguments.
    if (!callee->isMemberAccess() && !callee->isConstant()) {
        reportError(SyntaxError::InvalidExpression, callee->getFirstToken());
        callee->setValid(false);
        call->setValid(false);
    }

    if (!staticForm && call->isValid()) {
        if (callee->isMemberAccess()) {
            auto access = callee->asMemberAccess();
            auto receiver = access->getReceiver();
            // Only the receiver is visited, not the access as a whole: visitMemberAccess() would
            // look for a member with a type, while a method is found through findMethod().
            if (receiver)
                receiver->accept(*this);
            auto receiverType = receiver ? receiver->getType() : nullptr;
            if (receiver && receiver->isValid() && receiverType && receiverType->isModelDeclaration()) {
                const Token member = access->getMemberToken();
                const auto& model = *receiverType->asModelDeclaration();
                if (auto method = findMethod(model, member.lexeme)) {
                    bindMethod(call, method);
                } else {
                    reportWithNote(SemanticError::MemberNotFound, member,
                                   DiagnosticNotes::unknownMethod(model, member.lexeme, false, searches.take()));
                    call->setValid(false);
                }
            }
        } else if (callee->isConstant()) {
            const Token token = callee->asConstant()->getToken();
            // A literal such as a number or a string is a constant too, but it cannot name a
            // method.
            if (token.type != TokenType::Identifier) {
                reportError(SyntaxError::InvalidExpression, callee->getFirstToken());
                callee->setValid(false);
                call->setValid(false);
            } else if (auto model = enclosingModel()) {
                if (auto method = findMethod(*model, token.lexeme)) {
                    bindMethod(call, method);
                } else {
                    reportWithNote(SemanticError::VariableNotFound, token,
                                   DiagnosticNotes::unknownMethod(*model, token.lexeme, false, searches.take()));
                    call->setValid(false);
                }
            }
        }
    }

    auto method = call->getMethod();
    // The count is checked before the arguments are visited. A wrong count makes the call invalid,
    // so its arguments are then neither typed nor reported on. A valid call without a method still
    // has its arguments typed, with no parameters to compare them to.
    if (method)
        checkArgumentCount(call, method);
    if (call->isValid())
        checkArguments(call, method);
}

void BindExpressionTypesVisitor::checkArgumentCount(const CallPtr& call,
                                                    const std::shared_ptr<MethodDeclaration>& method) {
    const auto& arguments = call->getArguments();
    const std::size_t expected = method->getParameters().size();
    if (arguments.size() == expected)
        return;
    const std::string note = method->getName() + " takes " + std::to_string(expected) +
                             (expected == 1 ? " argument, " : " arguments, ") + std::to_string(arguments.size()) +
                             " given: " + DiagnosticNotes::prototype(*method);
    if (arguments.size() > expected) {
        // Points at the first argument too many: with 2 parameters and 4 arguments, at
        // arguments[2].
        reportWithNote(SemanticError::WrongNumberOfArguments, arguments[expected]->getFirstToken(), note);
    } else {
        // The position of the closing parenthesis when written without blanks.
        const Token last = arguments.empty() ? call->getReceiver()->getLastToken() : arguments.back()->getLastToken();
        // For foo() with foo at column 5, 5 + 3 + 1 gives 9, the closing parenthesis after the
        // opening one at 8. For foo(x) the last token x is at 9, and 9 + 1 gives 10; the opening
        // parenthesis lies before x and is not added.
        const unsigned long column = last.column + last.lexeme.size() + (arguments.empty() ? 1 : 0);
        reportWithNote(SemanticError::WrongNumberOfArguments, last.line, column, note);
    }
    call->setValid(false);
}

void BindExpressionTypesVisitor::checkArguments(const CallPtr& call, const std::shared_ptr<MethodDeclaration>& method) {
    const auto& arguments = call->getArguments();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        argument->accept(*this);
        if (method && i < method->getParameters().size()) {
            auto parameterType = method->getParameters()[i]->getType();
            auto argumentType = argument->getType();
            // Without a type on either side there is nothing to compare, and the argument passes
            // without a report.
            if (parameterType && argumentType && !argumentType->isAssignableTo(parameterType)) {
                const auto& parameter = *method->getParameters()[i];
                reportWithNote(SemanticError::TypeMismatch, argument->getFirstToken(),
                               "found " + DiagnosticNotes::typeName(argumentType) + " where " + parameter.getName() +
                                   " of " + DiagnosticNotes::prototype(*method) + " takes " +
                                   DiagnosticNotes::typeName(parameterType));
                argument->setValid(false);
            }
        }
        // Catches an argument refused just above as well as one that its own visit made invalid.
        // The loop goes on, so the errors of later arguments are reported too.
        if (!argument->isValid())
            call->setValid(false);
    }
}

}  // namespace Korvo
