/*
 * Checks declarations in two ways: top-level names against a table of counts given at
 * construction, and members against the symbols their model's bases hold. Both report an error and
 * mark the declaration invalid, but leave it in place. Because the counts are complete before the
 * walk, the first of several duplicates can be rejected as soon as it is met. The places met first
 * are kept between calls of validate, so one instance has to serve all documents for the notes to
 * refer across them.
 */
#include "korvo.analysis/InvalidateGlobalDuplicateSymbolsVisitor.h"

#include <type_traits>

#include "korvo.error/ErrorNote.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/SymbolAlreadyDefined.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

InvalidateGlobalDuplicateSymbolsVisitor::InvalidateGlobalDuplicateSymbolsVisitor(
    std::unordered_map<std::string, unsigned long> counts, std::shared_ptr<ErrorReporter> reporter)
    : counts(std::move(counts)), reporter(std::move(reporter)), baseChains(BaseChainIndex::Table::NewSymbols) {}

void InvalidateGlobalDuplicateSymbolsVisitor::validate(const DocPtr& document) {
    if (document)
        document->accept(*this);
}

unsigned long InvalidateGlobalDuplicateSymbolsVisitor::getSymbolCount(const std::string& name) const {
    // A lookup with find leaves the table unchanged, where operator[] would add an entry for each
    // unknown name.
    auto it = counts.find(name);
    return it == counts.end() ? 0 : it->second;
}

void InvalidateGlobalDuplicateSymbolsVisitor::visitDocument(const DocPtr& document) {
    for (const auto& member : document->getMembers()) {
        std::string name;
        Token at;
        if (member->isModelDeclaration()) {
            const auto& model = static_cast<const ModelDeclaration&>(*member);
            name = model.getNameWithNamespace(".");
            at = model.getNameToken();
        } else if (member->isVarAssignment()) {
            const auto& assignment = static_cast<const VarAssignment&>(*member);
            name = assignment.getNameWithNamespace(".");
            if (!assignment.getTargetSegments().empty())
                at = assignment.getTargetSegments().front();
        }
        // Every declaration of a duplicated name is rejected: none of them wins.
        if (!name.empty() && getSymbolCount(name) > 1) {
            auto record = SymbolAlreadyDefined::create(at.line, at.column, document->getSourceId(), name);
            // try_emplace keeps the place stored first. With a count of 3, the first declaration
            // met gets the note that it is declared 3 times, and the second and third get notes
            // that point back to it.
            auto [first, isFirst] = firstMet.try_emplace(name, FirstMet{at, document->getSourceId()});
            record = isFirst ? ErrorNote::attach(std::move(record), "\"" + name + "\" is declared " +
                                                                        std::to_string(getSymbolCount(name)) +
                                                                        " times: every declaration is rejected")
                             : ErrorNote::attach(std::move(record),
                                                 ErrorNote("first definition of \"" + name + "\"", first->second.at.line,
                                                           first->second.at.column, first->second.sourceId));
            reporter->reportError(std::move(record));
            member->setValid(false);
        }
        // Visited even when just rejected, so errors in the members of a duplicated model are
        // reported in the same run.
        member->accept(*this);
    }
}

void InvalidateGlobalDuplicateSymbolsVisitor::visitModelDeclaration(const ModelDeclPtr& model) {
    for (const auto& member : model->getMembers())
        member->accept(*this);
}

// Shared by methods and variables. The name is searched for above the owning model only, so a
// repetition within the model itself is not reported here.
template <typename Declaration>
void InvalidateGlobalDuplicateSymbolsVisitor::rejectIfBaseDeclares(Declaration& declaration, const Token& at,
                                                                   const std::string& name) {
    const auto owner = declaration.getOwningModel();
    if (!baseChains.heldAbove(owner.get(), name))
        return;
    auto record = SymbolAlreadyDefined::create(at.line, at.column, declaration.getSourceIdOrDefault(), name);
    if (auto base = owner->getExtends()) {
        std::string note = base->getNameWithNamespace(".") + " already declares \"" + name + "\"";
        // The hint on changing an inherited variable makes sense for variables alone; a method's
        // note ends after the name.
        if (std::is_same_v<Declaration, VarAssignment>)
            note += "; \"becomes\" gives it another type, \":\" another value";
        record = ErrorNote::attach(std::move(record), note);
    }
    reporter->reportError(std::move(record));
    declaration.setValid(false);
}

void InvalidateGlobalDuplicateSymbolsVisitor::visitMethodDeclaration(const MethodDeclPtr& method) {
    // Each model may have its own onInit, even when a base declares one, so that name is exempt.
    if (method->getName() != "onInit")
        rejectIfBaseDeclares(*method, method->getNameToken(), method->getName());
}

void InvalidateGlobalDuplicateSymbolsVisitor::visitVarAssignment(const VarAssignPtr& assignment) {
    // Only the Is modifier introduces a symbol here; an assignment with another modifier may name
    // an inherited member without an error. For a target a.b the error stands at b, while the
    // whole target is the name searched for.
    if (assignment->getTypeModifier().type == TokenType::Is && !assignment->getTargetSegments().empty())
        rejectIfBaseDeclares(*assignment, assignment->getTargetSegments().back(),
                             assignment->completeTargetSegmentsAsString());
    for (const auto& annotation : assignment->getAnnotations())
        annotation->accept(*this);
    // Members of the block go through the same check, whether or not the assignment around them
    // was rejected.
    for (const auto& member : assignment->getMembers())
        member->accept(*this);
}

}  // namespace Korvo
