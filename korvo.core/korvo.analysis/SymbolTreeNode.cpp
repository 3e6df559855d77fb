/*
 * Grows a tree with one node per symbol name in two phases and then answers questions about it.
 * The first phase creates the nodes and records declarations and annotation paths. The second
 * gives nodes the paths of their values and needs the branches the first one made. In both, a pass
 * over the members runs before a pass over their types, and the tree's reachedTargets list hands
 * nodes from one to the other. A type met again can be copied from a node already grown, with its
 * paths rebased. Later walks collect paths or report symbols left without a value.
 */
#include "korvo.analysis/SymbolTreeNode.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <optional>
#include <string>

#include "korvo.analysis/SymbolTree.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.analysis/TypeSubtrees.h"
#include "korvo.analysis/WorkingPath.h"
#include "korvo.error/CircularDependency.h"
#include "korvo.error/Error.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.error/ErrorNote.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/MissingAssignmentError.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Expression.h"
#include "korvo.nodes/MemberAccess.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/Type.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

namespace {

// A member list is a model's members, of which only the assignments take
// part, or an assignment's own members.
std::shared_ptr<VarAssignment> assignmentIn(const std::shared_ptr<Node>& member) {
    return member && member->isVarAssignment() ? std::static_pointer_cast<VarAssignment>(member) : nullptr;
}

// With this overload the member templates below run unchanged over a model's nodes and an
// assignment's own members. It returns a reference and so copies no pointer; callers bind the
// result to a const reference, which also keeps the other overload's temporary alive for the loop
// body.
const std::shared_ptr<VarAssignment>& assignmentIn(const std::shared_ptr<VarAssignment>& member) {
    return member;
}

// The target of the first valued assignment to `name` in the members before
// `stop` and the blocks below them; an empty token when there is none. Only
// asked when an assignment is made twice.
template <typename MemberList>
Token firstValuedAssignment(const MemberList& members, const VarAssignment* stop, const std::string& name) {
    for (const auto& entry : members) {
        const auto& member = assignmentIn(entry);
        if (!member)
            continue;
        // The duplicate itself ends the search, so an assignment is never named as its own
        // predecessor.
        if (member.get() == stop)
            break;
        if (member->getValue() && !member->getTargetSegments().empty() &&
            member->completeTargetSegmentsAsString() == name)
            return member->getTargetSegments().back();
        if (const Token found = firstValuedAssignment(member->getMembers(), stop, name); found.line != 0)
            return found;
    }
    return Token();
}

std::shared_ptr<ModelDeclaration> modelTypeOf(const std::shared_ptr<VarAssignment>& member) {
    auto type = member->getType();
    // The kind tells the class: a cast, not a lookup of the model's own pointer.
    return type && type->isModelDeclaration() ? std::static_pointer_cast<ModelDeclaration>(std::move(type)) : nullptr;
}

// Whether the type is an empty model; each model is judged once per walk.
bool isEmptyModel(const std::shared_ptr<Type>& type, SymbolTreeNode::EmptyModels& emptyModels) {
    if (!type || !type->isModelDeclaration())
        return false;
    return static_cast<const ModelDeclaration&>(*type).isEmpty(emptyModels);
}

using Step = WorkingPath::Step;

// The considered elements of a walk: the first n + 1, or all.
std::size_t consideredCount(const TopologicalPath& path, std::size_t n) {
    // For a path of 5 elements, n = 0 gives 5, n = 2 gives 3, and n = 4 or more gives 5, so the
    // count never runs past the end.
    const auto length = path.length();
    return (n != 0 && n < length) ? n + 1 : length;
}

// An access that is null or not flat yields no names, not a partial list.
std::vector<std::string> flatNames(const std::shared_ptr<MemberAccess>& memberAccess) {
    std::vector<std::string> names;
    if (memberAccess && memberAccess->isFlat())
        memberAccess->flattenInto(names);
    return names;
}

}  // namespace

// Short lists are scanned, longer ones are counted by model. The open that takes the list to
// kScanned + 1 counts every entry so far, the new one included; later opens add just their own.
// The counts are therefore filled exactly while the list is longer than kScanned, which contains()
// and close() rely on.
void SymbolTreeNode::OpenPaths::open(std::size_t length, const Node* model) {
    models.push_back({length, model});
    if (models.size() == kScanned + 1) {
        for (const auto& open : models)
            ++counts[open.model];
    } else if (models.size() > kScanned) {
        ++counts[model];
    }
}

// Undoes the last open, so opens and closes must nest. The size is tested before the entry is
// removed: at kScanned + 1 the list is about to become short enough to scan, and the counts are
// dropped whole so that the next crossing starts from empty ones.
void SymbolTreeNode::OpenPaths::close() {
    if (models.size() == kScanned + 1) {
        counts.clear();
    } else if (models.size() > kScanned) {
        const auto found = counts.find(models.back().model);
        // An entry at zero must go, because contains() asks whether the model has an entry and not
        // how high its count is.
        if (--found->second == 0)
            counts.erase(found);
    }
    models.pop_back();
}

bool SymbolTreeNode::OpenPaths::contains(const Node* model) const {
    if (models.size() > kScanned)
        return counts.count(model) != 0;
    for (const auto& open : models)
        if (open.model == model)
            return true;
    return false;
}

void SymbolTreeNode::OpenPaths::clear() {
    models.clear();
    counts.clear();
}

SymbolTreeNode::SymbolTreeNode(SymbolTree& tree, std::uint32_t number) : tree(&tree), number(number) {}

SymbolTreeNode::~SymbolTreeNode() = default;

SymbolTreeNode::SymbolTreeNode(SymbolTreeNode&&) noexcept = default;

// Has to be called before a node's declaration, paths, children or cut mark change. If the node
// lies in a subtree that others are copied from, the type subtrees are told, so that
// sourceUnchanged() does not take an old signature on trust.
void SymbolTreeNode::changing() {
    if (inOuterSource || inValuedSource)
        tree->typeSubtrees().changedBelow(inOuterSource, inValuedSource);
}

SymbolTreeNode* SymbolTreeNode::newChild() {
    changing();
    auto* child = tree->newNode();
    // A child made later below a source belongs to that source too. Without the inherited marks,
    // changes below the new child would go unnoticed.
    child->inOuterSource = inOuterSource;
    child->inValuedSource = inValuedSource;
    return child;
}

ErrorReporter& SymbolTreeNode::reporter() const {
    return *tree->getErrorReporter();
}

// Nodes link to each other by raw pointers; a shared pointer is obtained from the tree only when a
// node is handed out. Null means that there is no child of that name.
std::shared_ptr<SymbolTreeNode> SymbolTreeNode::getChild(const std::string& name) const {
    auto* child = childNamed(name);
    return child ? tree->share(child) : nullptr;
}

SymbolTreeNode* SymbolTreeNode::childNamed(std::string_view name) const {
    auto* const* child = children.lookupAs(name);
    return child ? *child : nullptr;
}

// Tries the child at the given position first and looks the name up only if that one differs.
// Nodes grown from the same type tend to hold their children in the same order, so walking two of
// them side by side rarely needs the lookup. The position is a hint and may be out of range.
SymbolTreeNode* SymbolTreeNode::childNamedAt(std::size_t position, std::string_view name) const {
    if (position < children.size()) {
        const auto& [key, child] = *(children.begin() + static_cast<std::ptrdiff_t>(position));
        if (key == name)
            return child;
    }
    return childNamed(name);
}

// The children are keyed by views, so the characters must outlive the call. The name is handed to
// the tree for keeping only when it is absent; finding an existing child stores nothing.
SymbolTreeNode* SymbolTreeNode::childOrCreate(std::string_view name) {
    return children.lookupOrInsertKeeping(
        name, [&](std::string_view absent) { return tree->keepName(absent); }, [&] { return newChild(); });
}

// For names that are already kept, such as the keys of another node's children in this tree. A
// view of a passing string must go through childOrCreate instead, or the key would dangle.
SymbolTreeNode* SymbolTreeNode::childOrCreateKept(std::string_view keptName) {
    return children.lookupOrInsertKeeping(
        keptName, [](std::string_view kept) { return kept; }, [&] { return newChild(); });
}

// A null pointer here means that the walk took no step, so it ends where it began, at this node. A
// failed walk has to return null before it gets here.
std::shared_ptr<SymbolTreeNode> SymbolTreeNode::reached(SymbolTreeNode* last) {
    return tree->share(last ? last : this);
}

std::shared_ptr<SymbolTreeNode> SymbolTreeNode::followPath(const PathPtr& path, std::size_t n) {
    SymbolTreeNode* last = nullptr;
    const SymbolTreeNode* current = this;
    const auto& elements = path->getPath();
    const auto count = consideredCount(*path, n);
    for (std::size_t i = 0; i < count; ++i) {
        // Elements that are not symbols, such as a type between a member and the type's own
        // members, have no node and are passed over.
        if (!elements[i].isSymbol())
            continue;
        last = current->childNamed(elements[i].getSymbol());
        if (!last)
            return nullptr;
        current = last;
    }
    return reached(last);
}

// Skips the first `start` names, which the caller has resolved already. If that leaves none, the
// result is this node; an access that is not flat or a name without a node gives null.
std::shared_ptr<SymbolTreeNode> SymbolTreeNode::followMemberAccess(const std::shared_ptr<MemberAccess>& memberAccess,
                                                                   std::size_t start) {
    if (!memberAccess || !memberAccess->isFlat())
        return nullptr;
    const auto names = flatNames(memberAccess);
    SymbolTreeNode* last = nullptr;
    const SymbolTreeNode* current = this;
    for (std::size_t i = start; i < names.size(); ++i) {
        last = current->childNamed(names[i]);
        if (!last)
            return nullptr;
        current = last;
    }
    return reached(last);
}

// Gives one entry per symbol of the path, up to the first symbol that has no node, so the result
// can be shorter than the path. A node without a declaration still gets a null entry, which keeps
// later entries in step with their symbols.
std::vector<std::shared_ptr<Type>> SymbolTreeNode::followOuterTypes(const PathPtr& path, std::size_t n) {
    std::vector<std::shared_ptr<Type>> types;
    const SymbolTreeNode* current = this;
    const auto& elements = path->getPath();
    const auto count = consideredCount(*path, n);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& element = elements[i];
        if (!element.isSymbol())
            continue;
        // An annotation has no node among the children: it gives its own type, and the walk stays
        // at the current node.
        if (element.getNode() && element.getNode()->isAnnotation()) {
            types.push_back(element.getType());
            continue;
        }
        const auto* child = current->childNamed(element.getSymbol());
        if (!child)
            break;
        current = child;
        types.push_back(current->declaration ? current->declaration->getResolvedType() : nullptr);
    }
    return types;
}

void SymbolTreeNode::collectAnnotations(Paths& list) {
    if (annotationPaths)
        for (const auto& [identifier, path] : *annotationPaths)
            list.push_back(path);
    for (const auto& [name, child] : children)
        child->collectAnnotations(list);
}

void SymbolTreeNode::collectMaximalValuedPaths(Paths& list) {
    if (valuedPath)
        list.push_back(valuedPath);
    for (const auto& [name, child] : children)
        child->collectMaximalValuedPaths(list);
}

// Leading or inner "this" segments stay at the current node. The result is null as soon as a
// segment has no node, and this node itself if no segment is left from `start` on.
SymbolTreeNode* SymbolTreeNode::followSegments(const std::vector<std::string>& segments, std::size_t start) {
    SymbolTreeNode* current = this;
    for (std::size_t i = start; i < segments.size() && current; ++i)
        if (segments[i] != "this")
            current = current->childNamed(segments[i]);
    return current;
}

void SymbolTreeNode::collectEmptyPaths(Paths& list, WorkingPath& path, EmptyModels& emptyModels) {
    // A node without a declaration is, for instance, the `a` of a target `a.b`. It adds no step to
    // the path, because the declaration of `b` carries the whole target.
    if (!declaration) {
        for (const auto& [name, child] : children)
            child->collectEmptyPaths(list, path, emptyModels);
        return;
    }
    // A symbol that is given a value gets it from its valued path, in
    // dependency order; only a symbol without one is made here, up front.
    const bool valued = valuedPath || declaration->valueRef();
    const bool made = !valued && isEmptyModel(declaration->getResolvedType(), emptyModels);
    if (!made && children.empty())
        return;
    Step step(path, declaration);
    // The working path changes as the walk goes on, so whatever outlives the walk needs a copy of
    // its own.
    if (made)
        list.push_back(TopologicalPath::copy(*path.path(), 0));
    for (const auto& [name, child] : children)
        child->collectEmptyPaths(list, path, emptyModels);
}

void SymbolTreeNode::insertValuedPathAndReportDuplicates(const PathPtr& path) {
    // The path's symbols lead from the root to this node: its declaration is
    // the one a lookup of the path would find.
    auto value = path->getValue();
    auto valueType = value ? value->getType() : nullptr;
    auto declaredType = declaration ? declaration->getType() : nullptr;
    // A value whose type does not fit the declared type gives the symbol no path. The test needs
    // both types and a valid value; if one of them is lacking, the path is recorded.
    if (valueType && declaredType && value->isValid() && !valueType->isAssignableTo(declaredType))
        return;
    // The first path stands. Members of a derived model are walked before those of its bases, so
    // the derived model's value wins over an inherited one.
    if (!valuedPath) {
        changing();
        valuedPath = path;
    }
}

void SymbolTreeNode::invalidatePathsAndReportErrors(WorkingPath& working, EmptyModels& emptyModels) {
    if (!declaration) {
        for (const auto& [name, child] : children)
            child->invalidatePathsAndReportErrors(working, emptyModels);
        return;
    }
    // A valued symbol supplies everything below it, and below a node cut at the depth limit the
    // tree is incomplete, so a missing value there would prove nothing.
    if (valuedPath || cutAtDepth)
        return;
    if (isEmptyModel(declaration->getResolvedType(), emptyModels))
        return;

    Step step(working, declaration);
    // Only leaves are reported. A symbol with children counts as assigned once each leaf below it
    // has a value or needs none, so the error names the exact part that is missing.
    if (!children.empty()) {
        for (const auto& [name, child] : children)
            child->invalidatePathsAndReportErrors(working, emptyModels);
    } else {
        const auto& path = working.path();
        // The error is placed at the path's second element if there is one, while its text spells
        // out the whole path. Several leaves missing below one member therefore share a position
        // and differ in their text.
        const Token token = path->length() > 1 ? path->at(1).getNameToken() : path->first().getNameToken();
        auto owningModel = declaration->getOwningModel();
        const std::string sourceId = owningModel ? owningModel->getSourceIdOrDefault() : std::string();
        reporter().reportError(
            MissingAssignmentError::create(token.line, token.column, sourceId, path->toSymbolString()));
    }
}

// Follows the segments of the member's target from this node. `covered` becomes true if any node
// on the way, the last included, has a valued path: with `a` valued, a target `a.b` is covered. It
// is left untouched when a segment is missing, which can only happen when createMissing is false.
SymbolTreeNode* SymbolTreeNode::walkTarget(const VarAssignment& member, bool createMissing, bool* covered) {
    SymbolTreeNode* current = this;
    bool anyValued = false;
    const auto& segments = member.getTargetSegments();
    const auto end = segments.end();
    for (auto segment = segments.begin(); segment != end; ++segment) {
        const auto name = segment.lexeme();
        current = createMissing ? current->childOrCreate(name) : current->childNamed(name);
        if (!current)
            return nullptr;
        anyValued = anyValued || current->valuedPath != nullptr;
    }
    if (covered)
        *covered = anyValued;
    return current;
}

SymbolTreeNode* SymbolTreeNode::existingBranch(WorkingPath& path, const std::shared_ptr<VarAssignment>& member,
                                               bool* covered) {
    // The second phase creates no nodes; it looks up what the first phase has grown. That phase
    // has to run to its end before this one.
    auto* child = walkTarget(*member, false, covered);
    if (!child)
        SPDLOG_ERROR("Missing branch for {}", TopologicalPath::fromAppend(path.path(), member)->toString());
    return child;
}

// Tells whether a target would reach below the depth limit and, if so, marks this node as cut.
// Every pass asks the same question, so all of them leave out the same members. Only the members
// pass of the first phase asks with `report` set, and firstCutAt() then decides whether this
// member still gets an error.
bool SymbolTreeNode::beyondDepth(const WorkingPath& path, const VarAssignment& member, bool report) {
    const std::size_t depth = path.symbols();
    const auto& segments = member.getTargetSegments();
    if (depth + segments.size() <= SymbolTree::kMaxDepth)
        return false;
    if (!cutAtDepth) {
        changing();
        cutAtDepth = true;
    }
    if (report && tree->firstCutAt(member)) {
        // The segment that would lie one level deeper than the limit.
        const std::size_t first = depth < SymbolTree::kMaxDepth ? SymbolTree::kMaxDepth - depth : 0;
        const auto at = segments.position(first);
        reporter().reportError(Error::create(SemanticError::MemberNestingLimitReached, at.line, at.column,
                                             member.getSourceIdOrDefault()));
    }
    return true;
}

// For a member with the Becomes modifier, gives the model recorded as the type of its target's
// last segment. growModel() then ends the chain of bases just before that model. Null means that
// the whole chain is walked.
std::shared_ptr<ModelDeclaration> SymbolTreeNode::stopModelFor(const std::shared_ptr<VarAssignment>& member) {
    if (member->getTypeModifier().type != TokenType::Becomes)
        return nullptr;
    const auto& targetTypes = member->getTargetTypes();
    if (targetTypes.empty() || !targetTypes.back())
        return nullptr;
    return modelTypeOf(targetTypes.back());
}

void SymbolTreeNode::reportCycle(const std::shared_ptr<ModelDeclaration>& model, const TopologicalPath& path,
                                 const OpenPaths& openLengths) {
    std::vector<PathPtr> openModelPaths;
    // Each open entry remembers how long the path was when its model was entered, so the paths of
    // the whole cycle can be cut from the current one.
    for (const auto& open : openLengths)
        openModelPaths.push_back(TopologicalPath::copyUntil(path, open.length));
    Token token = model->getNameToken();
    // The error is placed at the last element all open paths share, and at the model's name if
    // they share none.
    if (!openModelPaths.empty()) {
        auto prefix = TopologicalPath::commonPrefix(openModelPaths);
        if (prefix && prefix->hasElements())
            token = prefix->last().getNameToken();
    }
    std::string text;
    for (const auto& open : openModelPaths) {
        if (!text.empty())
            text += ", ";
        text += open->toString();
        // The paths and their last nodes are marked invalid. The member loops of both phases skip
        // assignments that are not valid.
        open->setValid(false);
        if (open->hasElements() && open->last().getNode())
            open->last().getNode()->setValid(false);
    }
    reporter().reportError(
        CircularDependency::create(token.line, token.column, model->getSourceIdOrDefault(), text));
}

void SymbolTreeNode::grow_outer_types(WorkingPath& path, const std::shared_ptr<ModelDeclaration>& stopModel,
                                      OpenPaths& openModelPaths) {
    if (!path.hasElements())
        return;
    // A path of a single assignment is the symbol itself: this node is its node, and there is
    // nothing to descend into.
    if (path.length() == 1 && path.firstNode()->isVarAssignment()) {
        changing();
        declaration = path.firstNode()->asVarAssignment();
        return;
    }
    const auto last = path.lastNode();
    if (last->isVarAssignment()) {
        const auto& assignment = static_cast<const VarAssignment&>(*last);
        const std::size_t first = tree->reachedTargets().size();
        // All members are declared before any of their types is grown, so nodes a type would add
        // find the member list's own declarations in place. The list of reached targets works as a
        // stack: each level remembers where its entries begin and cuts the list back to that point
        // when it is done.
        grow_outer_types_from_members(path, assignment.getAnnotations(), assignment.getMembers());
        std::size_t next = first;
        grow_outer_types_from_types(path, assignment.getMembers(), openModelPaths, next);
        tree->reachedTargets().resize(first);
        return;
    }
    if (!last->isModelDeclaration())
        return;
    std::vector<std::shared_ptr<Annotation>> annotations;
    // Grows the model and its bases into this same node. Annotations named "doc" are left out and
    // get no path.
    growModel(path, std::static_pointer_cast<ModelDeclaration>(last), stopModel, openModelPaths, true, [&](const ModelDeclaration& model) {
        annotations.clear();
        for (const auto& annotation : model.getAnnotations())
            if (annotation->getIdentifier().lexeme != "doc")
                annotations.push_back(annotation);
        const std::size_t first = tree->reachedTargets().size();
        grow_outer_types_from_members(path, annotations, model.getMembers());
        std::size_t next = first;
        grow_outer_types_from_types(path, model.getMembers(), openModelPaths, next);
        tree->reachedTargets().resize(first);
    });
}

template <typename GrowMembers>
void SymbolTreeNode::growModel(WorkingPath& path, std::shared_ptr<ModelDeclaration> model,
                               const std::shared_ptr<ModelDeclaration>& stopModel, OpenPaths& openModelPaths,
                               bool reportCycles, GrowMembers growMembers) {
    // A chain of bases is walked in a loop, not by a call per base, so that
    // a long chain costs no stack.
    std::size_t opened = 0;
    std::size_t stepped = 0;
    while (true) {
        // A model that is still open contains itself. If A has a member of type B and B one of
        // type A, then A and B are open when A comes up again, and the walk ends there. Bases stay
        // open along the chain too, so a model that extends itself through others also ends the
        // loop.
        if (openModelPaths.contains(model.get())) {
            if (reportCycles)
                reportCycle(model, *path.path(), openModelPaths);
            break;
        }
        openModelPaths.open(path.length(), model.get());
        ++opened;
        growMembers(*model);
        auto base = model->getExtends();
        // The walk stops before the stop model, whose members are not grown here.
        if (!base || base == stopModel)
            break;
        path.push(base);
        ++stepped;
        model = std::move(base);
    }
    // The entries and steps are taken back only after the whole chain, as many as were added, so
    // the caller finds both as it left them whichever way the loop ended.
    for (; opened > 0; --opened)
        openModelPaths.close();
    for (; stepped > 0; --stepped)
        path.pop();
}

template <typename MemberList>
void SymbolTreeNode::grow_outer_types_from_members(WorkingPath& path,
                                                   const std::vector<std::shared_ptr<Annotation>>& annotations,
                                                   const MemberList& members) {
    for (const auto& annotation : annotations) {
        const auto key = annotation->getIdentifier().lexeme;
        if (!annotationPaths)
            annotationPaths = std::make_unique<AnnotationPaths>();
        // The first annotation with an identifier is kept. As bases come after the model that
        // extends them, an annotation repeated in a base does not replace the derived one.
        if (!annotationPaths->contains(key)) {
            changing();
            annotationPaths->insert(key, TopologicalPath::fromAppend(path.path(), annotation));
        }
    }
    for (const auto& entry : members) {
        const auto& member = assignmentIn(entry);
        if (!member || !member->isValid() || beyondDepth(path, *member, true))
            continue;
        auto* child = walkTarget(*member, true, nullptr);
        // Entries are added in the order the members are met, a member before those of its own
        // block. The types pass goes through the members in that same order.
        tree->reachedTargets().push_back({member.get(), child});
        // The first typed assignment to a symbol declares it; later ones, those of base models
        // included, leave the declaration alone.
        if (member->hasType() && !child->declaration) {
            child->changing();
            child->declaration = member;
        }
        // Paths are built only where a descent records or grows something.
        if (!member->getAnnotations().empty() || !member->getMembers().empty()) {
            Step step(path, member);
            child->grow_outer_types_from_members(path, member->getAnnotations(), member->getMembers());
        }
    }
}

template <typename MemberList>
void SymbolTreeNode::grow_outer_types_from_types(WorkingPath& path, const MemberList& members,
                                                 OpenPaths& openModelPaths, std::size_t& next) {
    for (const auto& entry : members) {
        const auto& member = assignmentIn(entry);
        if (!member || !member->isValid() || beyondDepth(path, *member, false))
            continue;
        // The members come in the order the members pass met them; one it
        // did not meet is walked. A member stands in one list, so a match
        // is the same member at the same node.
        const auto& reached = tree->reachedTargets();
        SymbolTreeNode* child = nullptr;
        // An index is used because growing a type adds entries to the same list and may move its
        // storage. If a member became invalid since the members pass, its entry is never matched,
        // `next` stays there, and the remaining members are walked to the same nodes.
        if (next < reached.size() && reached[next].first == member.get()) {
            child = reached[next++].second;
        } else {
            child = walkTarget(*member, true, nullptr);
        }
        auto type = member->hasType() ? modelTypeOf(member) : nullptr;
        if (member->getMembers().empty() && !type)
            continue;
        Step memberStep(path, member);
        if (!member->getMembers().empty())
            child->grow_outer_types_from_types(path, member->getMembers(), openModelPaths, next);
        if (type) {
            Step typeStep(path, type);
            child->grow_outer_types_of_type(path, type, stopModelFor(member), openModelPaths);
        }
    }
}

void SymbolTreeNode::grow_max_paths(WorkingPath& path, const std::shared_ptr<ModelDeclaration>& stopModel,
                                    OpenPaths& openModelPaths) {
    if (!path.hasElements())
        return;
    // A single assignment is its own valued path, copied because the working path lives on.
    if (path.length() == 1 && path.firstNode()->isVarAssignment()) {
        changing();
        valuedPath = TopologicalPath::copy(*path.path(), 0);
        return;
    }
    const auto last = path.lastNode();
    if (last->isVarAssignment()) {
        const auto& members = static_cast<const VarAssignment&>(*last).getMembers();
        const std::size_t first = tree->reachedTargets().size();
        // Each member list gets a new scope number. Two assignments to a symbol within one list or
        // its nested blocks are duplicates, while an assignment in a derived model and one in its
        // base are not.
        grow_max_paths_from_members(path, members, tree->newScope());
        std::size_t next = first;
        grow_max_paths_from_types(path, members, openModelPaths, next);
        tree->reachedTargets().resize(first);
        return;
    }
    if (!last->isModelDeclaration())
        return;
    // A cycle was reported by the first phase.
    growModel(path, std::static_pointer_cast<ModelDeclaration>(last), stopModel, openModelPaths, false, [&](const ModelDeclaration& model) {
        const std::size_t first = tree->reachedTargets().size();
        grow_max_paths_from_members(path, model.getMembers(), tree->newScope());
        std::size_t next = first;
        grow_max_paths_from_types(path, model.getMembers(), openModelPaths, next);
        tree->reachedTargets().resize(first);
    });
}

template <typename MemberList>
void SymbolTreeNode::grow_max_paths_from_members(WorkingPath& path, const MemberList& members,
                                                 std::uint64_t scope) {
    for (const auto& entry : members) {
        const auto& member = assignmentIn(entry);
        if (!member || !member->isValid() || beyondDepth(path, *member, false))
            continue;
        bool covered = false;
        auto* child = existingBranch(path, member, &covered);
        if (!child)
            return;
        tree->reachedTargets().push_back({member.get(), child});
        if (!member->getValue()) {
            // An assignment without a value may still give values in its block. If a symbol on its
            // target is valued already, that value covers the block and nothing is recorded below
            // it.
            if (!member->getMembers().empty() && !covered) {
                Step step(path, member);
                child->grow_max_paths_from_members(path, member->getMembers(), scope);
            }
            continue;
        }
        // The check comes before the one for cover, so a second assignment is reported even where
        // the symbol is covered and would get no path anyway.
        if (child->assignedInScope == scope) {
            const Token& segment = member->getTargetSegments().back();
            const std::string name = member->completeTargetSegmentsAsString();
            auto record = Error::create(SemanticError::SymbolAlreadyAssigned, segment.line, segment.column,
                                        path.path()->last().getSourceId());
            // Finding the earlier assignment scans the list from its start, so it is done only
            // while noteSearches() grants it. Otherwise the error goes out without the note.
            const Token first =
                tree->noteSearches().take() ? firstValuedAssignment(members, member.get(), name) : Token();
            if (first.line != 0)
                record = ErrorNote::attach(std::move(record),
                                           ErrorNote("first assignment of " + name, first.line, first.column,
                                                     path.path()->last().getSourceId()));
            reporter().reportError(std::move(record));
            continue;
        }
        child->assignedInScope = scope;
        if (!covered)
            child->insertValuedPathAndReportDuplicates(TopologicalPath::fromAppend(path.path(), member));
    }
}

template <typename MemberList>
void SymbolTreeNode::grow_max_paths_from_types(WorkingPath& path, const MemberList& members,
                                               OpenPaths& openModelPaths, std::size_t& next) {
    for (const auto& entry : members) {
        const auto& member = assignmentIn(entry);
        if (!member || !member->isValid() || beyondDepth(path, *member, false))
            continue;
        // As in the first phase, the members pass's child is taken; whether
        // a valued symbol covers the target is asked anew, as the members
        // pass may have valued it since. Only a one-segment target's own
        // node tells that; a longer one is walked.
        bool covered = false;
        const auto& reached = tree->reachedTargets();
        SymbolTreeNode* child = nullptr;
        const bool met = next < reached.size() && reached[next].first == member.get();
        if (met)
            ++next;
        if (met && member->getTargetSegments().size() == 1) {
            child = reached[next - 1].second;
            covered = child->valuedPath != nullptr;
        } else {
            child = existingBranch(path, member, &covered);
        }
        if (!child)
            return;
        // The type of a covered symbol is not grown: its members come with the value, and the
        // type's default values must not compete with it.
        auto type = member->hasType() && !covered ? modelTypeOf(member) : nullptr;
        if (member->getMembers().empty() && !type)
            continue;
        Step memberStep(path, member);
        if (!member->getMembers().empty())
            child->grow_max_paths_from_types(path, member->getMembers(), openModelPaths, next);
        if (type) {
            Step typeStep(path, type);
            child->grow_max_paths_of_type(path, stopModelFor(member), openModelPaths);
        }
    }
}

// Grows the type below this node in full, or copies what the same type grew elsewhere. The family
// is the type, the stop model and the names of the bare children, since all three shape the
// result. A node that joins a family can be served by copying in the second phase as well; one
// that leaves is grown in full there.
void SymbolTreeNode::grow_outer_types_of_type(WorkingPath& path, const std::shared_ptr<ModelDeclaration>& type,
                                              const std::shared_ptr<ModelDeclaration>& stopModel,
                                              OpenPaths& openModelPaths) {
    auto& subtrees = tree->typeSubtrees();
    // A node that nothing grew below yet grows what its type alone grows; so
    // does one that holds only the bare targets of its member's own
    // assignments, which keep their places and take the type's declarations.
    const bool fresh = children.empty();
    if (!tree->quiet() || annotationPaths || !onlyBareChildren()) {
        subtrees.leave(this);
        grow_outer_types(path, stopModel, openModelPaths);
        return;
    }
    std::string bareNames;
    // The line break keeps names apart: children `a` and `b` give another key than a single child
    // `ab`.
    for (const auto& [name, child] : children)
        bareNames.append(name).push_back('\n');
    const std::size_t family = subtrees.familyOf(type.get(), stopModel.get(), bareNames);
    if (const auto* source = subtrees.outerSource(family, path.symbols(), SymbolTree::kMaxDepth)) {
        if (sourceUnchanged(*source, true)) {
            // Only annotations take paths in this phase: most copies make none.
            std::optional<TopologicalPath::Rebasing> rebase;
            if (source->signature.annotations != 0)
                rebase.emplace(*path.path(), source->prefix, tree->pathStore());
            if (fresh)
                copyOuterTypes(*source->node, rebase ? &*rebase : nullptr);
            else
                mergeOuterTypes(*source->node, rebase ? &*rebase : nullptr);
            subtrees.join(this, family);
            return;
        }
        // The source has changed since its signature was taken, so a copy would carry declarations
        // the type alone does not give. The node is grown in full instead.
        subtrees.spoil(family);
    }
    grow_outer_types(path, stopModel, openModelPaths);
    // Asked again because growing the type may have ended the quiet state.
    if (!tree->quiet())
        return;
    const auto grown = signature();
    // A subtree cut at the depth limit lacks members that a shallower node of the same type would
    // have, so it must not be copied from.
    if (grown.cut || path.symbols() + grown.height > SymbolTree::kMaxDepth)
        return;
    subtrees.offerOuter(family, {this, path.length(), grown, nullptr});
    // The offer may lose to a source the family already has. Only the node that is really held as
    // the source is marked, because marked nodes report each change.
    if (const auto* source = subtrees.outerSource(family, 0, SymbolTree::kMaxDepth); source && source->node == this) {
        markSource(true);
        subtrees.join(this, family);
    }
}

void SymbolTreeNode::grow_max_paths_of_type(WorkingPath& path, const std::shared_ptr<ModelDeclaration>& stopModel,
                                            OpenPaths& openModelPaths) {
    auto& subtrees = tree->typeSubtrees();
    const std::size_t family = tree->quiet() ? subtrees.familyOfNode(this) : TypeSubtrees::npos;
    if (family == TypeSubtrees::npos) {
        grow_max_paths(path, stopModel, openModelPaths);
        return;
    }
    const auto* source = subtrees.valuedSource(family);
    // An altered source is dropped for this node, which then has to pass the test for standing in
    // itself.
    if (source && !sourceUnchanged(*source, false)) {
        subtrees.spoil(family);
        source = nullptr;
    }
    // The values of the member's own assignments stand; below them the
    // type gives nothing.
    if (source && alikeBesideOwnValues(*source->node, *source->path)) {
        // The type gives no values at all, so there is nothing to copy.
        if (source->signature.valued == 0)
            return;
        // Rebasing swaps the part of the path that leads to the source for the one that leads
        // here. If the source lies at M, a, T and this node at M, b, T, the source's M, a, T, x
        // becomes M, b, T, x.
        TopologicalPath::Rebasing rebase(*path.path(), source->prefix, tree->pathStore());
        copyValuedPathsBesideOwn(*source->node, rebase);
        return;
    }
    // A node whose own children are valued or have nothing valued below can
    // stand for its family.
    const bool unvalued = !source && alikeBesideOwnValues(*this, *path.path());
    grow_max_paths(path, stopModel, openModelPaths);
    if (unvalued && tree->quiet()) {
        subtrees.offerValued(family, {this, path.length(), signature(), TopologicalPath::copy(*path.path(), 0)});
        if (const auto* offered = subtrees.valuedSource(family); offered && offered->node == this)
            markSource(false);
    }
}

// Expects a node without children, whose keys are then taken over as a whole. `rebase` may be null
// only if the source subtree holds no annotation paths, which the caller reads from its signature.
void SymbolTreeNode::copyOuterTypes(const SymbolTreeNode& source, TopologicalPath::Rebasing* rebase) {
    copyAnnotationPaths(source, rebase);
    changing();
    // The children take the source's names, so its index of them serves.
    children.assignKeysOf(source.children, [&](const SymbolTreeNode* sourceChild) {
        auto* child = newChild();
        child->declaration = sourceChild->declaration;
        child->copyOuterTypes(*sourceChild, rebase);
        return child;
    });
}

void SymbolTreeNode::copyAnnotationPaths(const SymbolTreeNode& source, TopologicalPath::Rebasing* rebase) {
    if (!source.annotationPaths)
        return;
    changing();
    annotationPaths = std::make_unique<AnnotationPaths>();
    annotationPaths->assignKeysOf(*source.annotationPaths,
                                  [&](const PathPtr& annotation) { return (*rebase)(*annotation); });
}

// Goes through both child lists in step and compares no names, so both nodes must hold the same
// children in the same order. A valued child is still descended into, since a path below it may
// have been recorded before its own.
void SymbolTreeNode::copyValuedPaths(const SymbolTreeNode& source, TopologicalPath::Rebasing& rebase) {
    auto child = children.begin();
    for (const auto& [name, sourceChild] : source.children) {
        if (sourceChild->valuedPath) {
            child->second->changing();
            child->second->valuedPath = rebase(*sourceChild->valuedPath);
        }
        child->second->copyValuedPaths(*sourceChild, rebase);
        ++child;
    }
}

// Keeps the bare children where they stand, gives them the source's declarations and adds the
// children that are absent. Each of them must be childless, as onlyBareChildren() has established,
// because copyOuterTypes() replaces the whole child list.
void SymbolTreeNode::mergeOuterTypes(const SymbolTreeNode& source, TopologicalPath::Rebasing* rebase) {
    copyAnnotationPaths(source, rebase);
    for (const auto& [name, sourceChild] : source.children) {
        auto* child = childOrCreateKept(name);
        child->changing();
        child->declaration = sourceChild->declaration;
        child->copyOuterTypes(*sourceChild, rebase);
    }
}

void SymbolTreeNode::copyValuedPathsBesideOwn(const SymbolTreeNode& source, TopologicalPath::Rebasing& rebase) {
    std::size_t position = 0;
    for (const auto& [name, sourceChild] : source.children) {
        // The child exists: alikeBesideOwnValues() has found one for each of the source's names
        // before this is called.
        auto* child = childNamedAt(position++, name);
        // A value from the member's own block wins over the type's, for the symbol and for
        // everything below it.
        if (child->valuedPath)
            continue;
        if (sourceChild->valuedPath) {
            child->changing();
            child->valuedPath = rebase(*sourceChild->valuedPath);
        }
        child->copyValuedPaths(*sourceChild, rebase);
    }
}

// True for a node without children as well, which is why the caller tests for that case
// separately.
bool SymbolTreeNode::onlyBareChildren() const {
    for (const auto& [name, child] : children)
        if (!child->children.empty() || child->declaration || child->annotationPaths || child->valuedPath ||
            child->cutAtDepth)
            return false;
    return true;
}

// Tells whether this node has the source's children with the same declarations, and nothing valued
// except through its own direct children. Below such a child nothing is compared, as nothing is
// copied there.
bool SymbolTreeNode::alikeBesideOwnValues(const SymbolTreeNode& source, const TopologicalPath& sourcePath) const {
    if (cutAtDepth || children.size() != source.children.size())
        return false;
    std::size_t position = 0;
    for (const auto& [name, sourceChild] : source.children) {
        const auto* child = childNamedAt(position++, name);
        if (!child || child->declaration != sourceChild->declaration)
            return false;
        if (child->valuedPath)
            continue;
        // A value the source's own assignment gave is not the type's.
        if (sourceChild->valuedPath && !sourceChild->valuedPath->startsWith(sourcePath))
            return false;
        if (!child->alikeAndUnvalued(*sourceChild))
            return false;
    }
    return true;
}

// Sums up the subtree in numbers that change when something is added to it. The node's own
// declaration and value are left out, as they belong to the member and not to its type; its
// annotations and cut mark do count. Height is 0 for a leaf and 2 for a node with a grandchild but
// nothing deeper.
TypeSubtrees::Signature SymbolTreeNode::signature() const {
    TypeSubtrees::Signature counted;
    counted.cut = cutAtDepth;
    counted.annotations = annotationPaths ? annotationPaths->size() : 0;
    for (const auto& [name, child] : children) {
        const auto below = child->signature();
        counted.nodes += below.nodes + 1;
        counted.undeclared += below.undeclared + (child->declaration ? 0 : 1);
        counted.annotations += below.annotations;
        counted.valued += below.valued + (child->valuedPath ? 1 : 0);
        counted.height = std::max(counted.height, below.height + 1);
        counted.cut = counted.cut || below.cut;
    }
    return counted;
}

// Asks the cheap question first, whether any change was noted since the source was taken. Only if
// so is the subtree counted again; if the numbers still agree, that is confirmed so the count need
// not be repeated for the same changes.
bool SymbolTreeNode::sourceUnchanged(const TypeSubtrees::Source& source, bool outer) const {
    const auto& subtrees = tree->typeSubtrees();
    if (subtrees.unchangedSince(source, outer))
        return true;
    if (source.node->signature() != source.signature)
        return false;
    subtrees.confirm(source, outer);
    return true;
}

// Marks the whole subtree, for one phase at a time. Nodes added to it later take the marks from
// their parent in newChild().
void SymbolTreeNode::markSource(bool outer) {
    (outer ? inOuterSource : inValuedSource) = true;
    for (const auto& [name, child] : children)
        child->markSource(outer);
}

// The sizes are compared first, so the second iterator cannot run past its end. The children must
// agree in order as well as in name, which is what lets copyValuedPaths() walk them in step.
// Declarations are compared by pointer, not by content.
bool SymbolTreeNode::alikeAndUnvalued(const SymbolTreeNode& source) const {
    if (cutAtDepth || children.size() != source.children.size())
        return false;
    auto other = source.children.begin();
    for (const auto& [name, child] : children) {
        if (name != other->first || child->valuedPath || child->declaration != other->second->declaration ||
            !child->alikeAndUnvalued(*other->second))
            return false;
        ++other;
    }
    return true;
}

}  // namespace Korvo
