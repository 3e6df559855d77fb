/*
 * Resolves the dotted targets of assignments inside models, segment by segment, to the
 * declarations they name, and stores those as the assignment's target types. The walk must go from
 * the outside in, because a nested block is resolved through the target types its enclosing
 * declarations have just received. For one assignment, the path is laid out in scratch, leading
 * results shared with the previously resolved assignment are copied, the rest is looked up, and a
 * re-typing is then checked against what it re-types. An unresolved path is reported, the
 * assignment is marked invalid, and its block is not entered.
 */
#include "korvo.analysis/BindLhsTypesVisitor.h"

#include <algorithm>
#include <utility>

#include "korvo.analysis/DiagnosticNotes.h"
#include "korvo.error/ErrorNote.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/VariableNotFound.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

namespace {

// Gives null both for a missing type and for one that is not a model; callers read null as
// "nothing can be looked up in here".
ModelDeclPtr modelOf(const TypePtr& type) {
    return type ? type->asModelDeclaration() : nullptr;
}

}  // namespace

BindLhsTypesVisitor::BindLhsTypesVisitor(std::shared_ptr<ErrorReporter> reporter) : reporter(std::move(reporter)) {}

void BindLhsTypesVisitor::bind(DocPtr document) {
    if (document)
        document->accept(*this);
}

void BindLhsTypesVisitor::visitDocument(const DocPtr& document) {
    for (const auto& member : document->getMembers())
        member->accept(*this);
}

void BindLhsTypesVisitor::visitModelDeclaration(const ModelDeclPtr& model) {
    currentModel = model;
    for (const auto& member : model->getMembers())
        member->accept(*this);
    // Cleared so that variables visited after this model, outside any model, fall back to their
    // own owning model in visitVarAssignment.
    currentModel = nullptr;
}

// The stack holds the declarations around the member being visited, outermost first. Push and pop
// must stay paired, since lookups, notes and the reuse check all read it.
void BindLhsTypesVisitor::visitNested(const VarAssignPtr& assignment) {
    enclosingDeclarations.push_back(assignment);
    for (const auto& member : assignment->getMembers())
        member->accept(*this);
    enclosingDeclarations.pop_back();
}

// Expects segments to hold exactly the i results before the failing segment, so index i - 1 is the
// segment it was looked for in. A forgotten colon is considered only for the first segment, among
// the members of the innermost block or else of the model.
void BindLhsTypesVisitor::reportNotFound(const VarAssignment& assignment, std::size_t i, const ModelDeclaration& model,
                                         const Segments& segments) {
    const auto& segment = assignment.getTargetSegments()[i];
    std::string note;
    if (i == 0) {
        note = enclosingDeclarations.empty()
                   ? DiagnosticNotes::forgottenColon(model.getMembers(), assignment)
                   : DiagnosticNotes::forgottenColon(enclosingDeclarations.back()->getMembers(), assignment);
    }
    if (note.empty()) {
        // The model in which the segment was looked for: that of the segment
        // before it, of the enclosing block, or the model itself.
        const ModelDeclaration* owner = &model;
        // Kept outside the branches because the note names this type when it turns out not to be a
        // model and owner is null.
        TypePtr ownerType;
        if (i > 0) {
            ownerType = segments.resolved[i - 1]->getType();
            owner = segments.owners[i - 1].get();
        } else if (!enclosingDeclarations.empty()) {
            ownerType = enclosingDeclarations.back()->getResolvedType();
            owner = modelOf(ownerType).get();
        }
        note = owner ? DiagnosticNotes::unknownMember(*owner, segment.lexeme, searches.take())
                     : std::string(assignment.targetSegmentsUpToAsString(i)) + " is a " +
                           DiagnosticNotes::typeName(ownerType) + ", which has no members";
    }
    reporter->reportError(ErrorNote::attach(VariableNotFound::create(segment.line, segment.column,
                                                                     assignment.getSourceIdOrDefault(),
                                                                     assignment.targetSegmentsUpToAsString(i + 1)),
                                            note));
}

// Lays out the complete path, enclosing blocks included, as one string with offsets. For a.bc.d,
// joined is "a.bc.d" and ends is 0, 2, 5, 7: segment s starts at ends[s], and the next one starts
// one dot after it ends. Any run of segments is thus a substring, with its length known without
// building it. The vectors are cleared rather than replaced, so their storage serves the next
// assignment.
void BindLhsTypesVisitor::Segments::reset(const VarAssignment& assignment, std::size_t longestInModelAndBases) {
    longestInModel = longestInModelAndBases;
    joined.clear();
    count = 0;
    ends.clear();
    resolved.clear();
    owners.clear();
    longestInOwner.clear();
    longestInOwners = 0;
    // The lexemes are read in place: no token of the complete path is made.
    assignment.enclosingChainInto(chain);
    std::size_t total = 0;
    for (const VarAssignment* node : chain)
        total += node->getTargetSegments().size();
    ends.reserve(total + 1);
    ends.push_back(0);
    const std::size_t own = assignment.getTargetSegments().size();
    resolved.reserve(own);
    owners.reserve(own);
    longestInOwner.reserve(own);
    for (const VarAssignment* node : chain) {
        const auto& segments = node->getTargetSegments();
        if (segments.empty())
            continue;
        // A path keeps its lexemes joined by dots already: it is copied whole.
        if (count != 0)
            joined += '.';
        joined += segments.text();
        const auto end = segments.end();
        for (auto segment = segments.begin(); segment != end; ++segment) {
            ends.push_back(ends.back() + segment.lexeme().size() + 1);
            ++count;
        }
    }
    // The assignment's own segments close the chain: c.d inside a block of a.b gives count 4 and
    // ownStart 2.
    ownStart = count - assignment.getTargetSegments().size();
}

// The returned reference is to one shared buffer, which the next call overwrites. A last index
// past the end is clamped, and an empty path or a reversed range gives an empty string.
const std::string& BindLhsTypesVisitor::Segments::text(std::size_t first, std::size_t last) const {
    lookedUp.clear();
    if (count == 0)
        return lookedUp;
    last = std::min(last, count - 1);
    if (first <= last)
        lookedUp.assign(joined, ends[first], joinedLength(first, last));
    return lookedUp;
}

// Keeps the per-segment vectors parallel: entry s describes the assignment's own segment s. A null
// owner is stored as well, so that the indexes stay aligned.
void BindLhsTypesVisitor::Segments::resolve(VarAssignPtr declaration, ModelDeclPtr owner, std::size_t longestInType) {
    longestInOwner.push_back(longestInType);
    longestInOwners = std::max(longestInOwners, longestInOwner.back());
    owners.push_back(std::move(owner));
    resolved.push_back(std::move(declaration));
}

// Looks up the rest of the path in the type of each enclosing segment. For c inside a block of
// a.b, the type of a is asked for b.c first, then the type of b for c.
VarAssignPtr BindLhsTypesVisitor::resolveThroughEnclosing(const Segments& segments, std::size_t c) {
    // Every lookup replaces the previous answer; the next enclosing declaration
    // is only asked while nothing has been found.
    VarAssignPtr found;
    std::size_t p = 0;
    for (const auto& enclosing : enclosingDeclarations) {
        if (found)
            break;
        const auto& entries = enclosing->getTargetTypes();
        for (std::size_t e = 0; e < entries.size(); ++e) {
            // After the increment, p is the position just behind the current entry, where the
            // remaining path starts; entries at or beyond c have nothing left to look up.
            ++p;
            const bool last = e + 1 == entries.size();
            // The last entry prefers the type written on the enclosing declaration, so members of
            // a re-typed block are found in the new type rather than in the one the base gave it.
            auto type = last && enclosing->hasType() ? enclosing->getType()
                                                     : (entries[e] ? entries[e]->getType() : nullptr);
            auto model = modelOf(type);
            if (model && p <= c) {
                // A run longer than the model's longest symbol cannot match, so neither its text
                // nor a lookup is needed.
                const bool fits = segments.joinedLength(p, c) <= longestSymbol(model);
                found = fits ? model->lookupDeclaration(segments.text(p, c)) : nullptr;
            }
        }
    }
    return found;
}

// Tries three places in order: the whole path in the model, the types of the enclosing
// declarations, then the types of this path's earlier segments. The first answer wins, and null
// means the segment is unknown.
VarAssignPtr BindLhsTypesVisitor::resolveSegment(const VarAssignment& assignment, const ModelDeclPtr& model,
                                                 const Segments& segments, std::size_t i) {
    const auto& own = assignment.getTargetSegments();
    const std::size_t c = segments.ownStart + i;
    const bool last = i + 1 == own.size();
    const bool fits = segments.joinedLength(0, c) <= segments.longestInModel;

    VarAssignPtr found;
    if (last && assignment.getTypeModifierType() == TokenType::Becomes) {
        // A re-typing resolves in the base, so that it finds what it re-types and not itself.
        auto base = model->getExtends();
        if (base && segments.joinedLength(0, c) <= longestSymbol(base))
            found = base->lookupDeclaration(segments.text(0, c));
    } else if (fits) {
        found = model->lookupDeclaration(segments.text(0, c));
    }
    if (!found)
        found = resolveThroughEnclosing(segments, c);
    if (found)
        return found;
    // The segments k + 1 to i in the type of segment k, nearest to the first
    // segment first; the runs longer than every owner's symbols are passed over.
    auto tooLong = [&](std::size_t k) {
        return segments.joinedLength(segments.ownStart + k + 1, c) > segments.longestInOwners;
    };
    // Finds the first k whose run is not too long. The run only shrinks as k grows, so halving
    // works: with i = 4, k = 2 is tested first, and if that is too long the search goes on at k =
    // 3. If all are too long, k ends at i and the loop below does nothing.
    std::size_t k = 0;
    for (std::size_t span = i; span > 0;) {
        const std::size_t half = span / 2;
        if (tooLong(k + half)) {
            k += half + 1;
            span -= half + 1;
        } else {
            span = half;
        }
    }
    for (; !found && k < i; ++k) {
        const auto& owner = segments.owners[k];
        // The search used the maximum over all owners, so each owner's own limit is still tested
        // here.
        if (owner && segments.joinedLength(segments.ownStart + k + 1, c) <= segments.longestInOwner[k])
            found = owner->lookupDeclaration(segments.text(segments.ownStart + k + 1, c));
    }
    return found;
}

// Copies results from the previously resolved path and returns how many, which is where resolving
// resumes. After a.b.c, the path a.b.d gets a and b copied and only d looked up. This holds only
// with the same model and the same enclosing declarations, since both decide what a lookup finds.
std::size_t BindLhsTypesVisitor::reusePrevious(const ModelDeclPtr& model, Segments& segments) const {
    if (model != previousModel || segments.ownStart != previous.ownStart ||
        enclosingDeclarations.size() != previousEnclosing.size())
        return 0;
    for (std::size_t e = 0; e < previousEnclosing.size(); ++e) {
        if (enclosingDeclarations[e].get() != previousEnclosing[e])
            return 0;
    }
    // The previous path's last segment may have resolved as a declaration
    // or a re-typing; only those before it, as far as they resolved, are
    // plain lookups. The current path's last one is always resolved anew.
    const std::size_t previousOwn = previous.count - previous.ownStart;
    const std::size_t own = segments.count - segments.ownStart;
    if (previousOwn == 0 || own == 0)
        return 0;
    const std::size_t limit = std::min({previous.resolved.size(), previousOwn - 1, own - 1});
    std::size_t same = 0;
    const std::size_t start = segments.ends[segments.ownStart];
    // The enclosing part must match in text too; the range includes its closing dot and is empty
    // when there is no enclosing part.
    if (segments.joined.compare(0, start, previous.joined, 0, start) != 0)
        return 0;
    while (same < limit) {
        const std::size_t c = segments.ownStart + same;
        const std::size_t end = segments.ends[c + 1];
        if (end != previous.ends[c + 1] ||
            segments.joined.compare(segments.ends[c], end - segments.ends[c] - 1, previous.joined, segments.ends[c],
                                    end - segments.ends[c] - 1) != 0)
            break;
        segments.resolve(previous.resolved[same], previous.owners[same], previous.longestInOwner[same]);
        ++same;
    }
    return same;
}

void BindLhsTypesVisitor::keepAsPrevious(const ModelDeclPtr& model) {
    // Moves trade the buffers; nothing is allocated.
    std::swap(scratch, previous);
    if (previousModel != model)
        previousModel = model;
    previousEnclosing.clear();
    for (const auto& enclosing : enclosingDeclarations)
        previousEnclosing.push_back(enclosing.get());
}

// Returns false only after reporting the mismatch and invalidating the assignment. With nothing
// inherited, the declaration finding itself, or a type missing on either side, there is nothing to
// compare and it passes.
bool BindLhsTypesVisitor::isWithinInheritedType(VarAssignment& assignment, const Segments& segments,
                                                 std::size_t i) {
    // Only a member declared inside a block or a dotted path can shadow one
    // that the enclosing declaration's type already has; a model's own
    // members are checked for duplicates elsewhere.
    const std::size_t c = segments.ownStart + i;
    VarAssignPtr inherited;
    if (i > 0) {
        if (const auto& owner = segments.owners[i - 1])
            inherited = owner->lookupDeclaration(segments.text(c, c));
    } else if (!enclosingDeclarations.empty()) {
        inherited = resolveThroughEnclosing(segments, c);
    }
    const auto type = assignment.getType();
    if (!inherited || inherited.get() == &assignment || !inherited->getType() || !type ||
        type->isAssignableTo(inherited->getType()))
        return true;
    // A value of a type outside the member's own would be dropped where the
    // member is read, so the model is refused here instead.
    const auto& typeSegments = assignment.getTypeSegments();
    // Points at the written type where there is one, else at the name being declared.
    const Token at = typeSegments.empty() ? assignment.getTargetSegments().back() : typeSegments.front();
    reporter->reportError(ErrorNote::attach(
        Error::create(SemanticError::TypeMismatch, at.line, at.column, assignment.getSourceIdOrDefault()),
        "found " + DiagnosticNotes::typeName(type) + ", which does not extend " +
            DiagnosticNotes::typeName(inherited->getType()) + ", the type of " +
            assignment.completeTargetSegmentsAsString()));
    assignment.setValid(false);
    return false;
}

void BindLhsTypesVisitor::visitVarAssignment(const VarAssignPtr& assignment) {
    if (!assignment->isValid())
        return;
    auto model = currentModel ? currentModel : assignment->getOwningModel();
    if (assignment->isRootVarDeclaration() || !model) {
        visitNested(assignment);
        return;
    }

    const auto& own = assignment->getTargetSegments();
    const auto modifier = assignment->getTypeModifierType();
    Segments& segments = scratch;
    // The model's longest symbol is the same for all of its members.
    segments.reset(*assignment, model == previousModel ? previous.longestInModel : longestSymbol(model));
    auto resolve = [&](VarAssignPtr declaration) {
        auto owner = modelOf(declaration->getType());
        const std::size_t longest = longestSymbol(owner);
        segments.resolve(std::move(declaration), std::move(owner), longest);
    };
    for (std::size_t i = reusePrevious(model, segments); i < own.size(); ++i) {
        if (i + 1 == own.size() && modifier == TokenType::Is) {
            if (!isWithinInheritedType(*assignment, segments, i))
                return;
            // A declaration is its own target, so its last segment resolves to the assignment
            // itself instead of being looked up.
            resolve(assignment);
            break;
        }
        // Past a segment of no model type nothing more resolves.
        const bool resolvable = segments.owners.empty() || segments.owners.back();
        auto found = resolvable ? resolveSegment(*assignment, model, segments, i) : nullptr;
        if (!found) {
            reportNotFound(*assignment, i, *model, segments);
            assignment->setValid(false);
            return;
        }
        resolve(std::move(found));
    }
    const auto& resolved = segments.resolved;
    // Must be stored before the nested block is visited, because resolveThroughEnclosing reads it
    // from the enclosing declarations.
    assignment->setTargetTypes(resolved);

    if (modifier == TokenType::Becomes && !resolved.empty()) {
        const auto& typeSegments = assignment->getTypeSegments();
        const Token at = typeSegments.empty() ? own.front() : typeSegments.front();
        // VarAssignment::isExtended, asked of the index.
        const auto name = assignment->completeTargetSegmentsAsString();
        if (extendedSymbols.heldAbove(assignment->getOwningModel().get(), name)) {
            // Members were added to the old type through nested declarations; it cannot be swapped.
            reporter->reportError(ErrorNote::attach(
                Error::create(SemanticError::TypeMismatch, at.line, at.column, assignment->getSourceIdOrDefault()),
                name + " has members added in a base model, so its type cannot change"));
            assignment->setValid(false);
            return;
        }
        auto type = assignment->getType();
        if (type && !type->isAssignableTo(resolved.back()->getType())) {
            reporter->reportError(ErrorNote::attach(
                Error::create(SemanticError::TypeMismatch, at.line, at.column, model->getSourceIdOrDefault()),
                "found " + DiagnosticNotes::typeName(type) + ", which does not extend " +
                    DiagnosticNotes::typeName(resolved.back()->getType()) + ", the type of " + name));
            // No return here: the path did resolve, so the nested block is still visited.
            assignment->setValid(false);
        }
    }
    // Has to come before visitNested, whose members reset scratch for their own paths.
    keepAsPrevious(model);
    visitNested(assignment);
}

}  // namespace Korvo
