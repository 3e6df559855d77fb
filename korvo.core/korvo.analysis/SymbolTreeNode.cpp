#include "korvo.analysis/SymbolTreeNode.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "korvo.analysis/SymbolTree.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.error/CircularDependency.h"
#include "korvo.error/Error.h"
#include "korvo.error/ErrorCodes.h"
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

// The assignments among a model's members, in source order.
SymbolTreeNode::Members assignmentsOf(const ModelDeclaration& model) {
    SymbolTreeNode::Members result;
    for (const auto& member : model.getMembers())
        if (member && member->isVarAssignment())
            result.push_back(std::static_pointer_cast<VarAssignment>(member));
    return result;
}

std::shared_ptr<ModelDeclaration> modelTypeOf(const std::shared_ptr<VarAssignment>& member) {
    auto type = member->getType();
    return type && type->isModelDeclaration() ? type->asModelDeclaration() : nullptr;
}

bool isOpen(const SymbolTreeNode::OpenPaths& open, const ModelDeclaration* model) {
    return std::any_of(open.begin(), open.end(),
                       [&](const SymbolTreeNode::OpenModel& entry) { return entry.model == model; });
}

void closePath(SymbolTreeNode::OpenPaths& open, std::size_t length) {
    auto it = std::find_if(open.begin(), open.end(),
                           [&](const SymbolTreeNode::OpenModel& entry) { return entry.length == length; });
    if (it != open.end())
        open.erase(it);
}

// One step of a descent: the node is on the working path while it lasts.
class Step {
public:
    Step(const SymbolTree::PathPtr& path, std::shared_ptr<Node> node) : path(*path), length(path->length()) {
        path->appendNode(std::move(node));
    }
    ~Step() { path.truncate(length); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

private:
    TopologicalPath& path;
    std::size_t length;
};

// The considered elements of a walk: the first n + 1, or all.
std::size_t consideredCount(const TopologicalPath& path, std::size_t n) {
    const auto length = path.length();
    return (n != 0 && n < length) ? n + 1 : length;
}

std::vector<std::string> flatNames(const std::shared_ptr<MemberAccess>& memberAccess) {
    std::vector<std::string> names;
    if (memberAccess && memberAccess->isFlat())
        memberAccess->flattenInto(names);
    return names;
}

}  // namespace

SymbolTreeNode::SymbolTreeNode(SymbolTree& tree) : tree(&tree) {}

SymbolTreeNode::~SymbolTreeNode() = default;

SymbolTreeNode::SymbolTreeNode(SymbolTreeNode&&) noexcept = default;

ErrorReporter& SymbolTreeNode::reporter() const {
    return *tree->getErrorReporter();
}

std::shared_ptr<SymbolTreeNode> SymbolTreeNode::getChild(const std::string& name) const {
    auto* child = childNamed(name);
    return child ? tree->share(child) : nullptr;
}

SymbolTreeNode* SymbolTreeNode::childNamed(std::string_view name) const {
    auto* const* child = children.lookupAs(name);
    return child ? *child : nullptr;
}

SymbolTreeNode* SymbolTreeNode::childOrCreate(std::string_view name) {
    return children.lookupOrInsertAs(name, [&] { return tree->newNode(); });
}

std::shared_ptr<SymbolTreeNode> SymbolTreeNode::reached(SymbolTreeNode* last) {
    return tree->share(last ? last : this);
}

std::shared_ptr<SymbolTreeNode> SymbolTreeNode::followPath(const PathPtr& path, std::size_t n) {
    SymbolTreeNode* last = nullptr;
    const SymbolTreeNode* current = this;
    const auto& elements = path->getPath();
    const auto count = consideredCount(*path, n);
    for (std::size_t i = 0; i < count; ++i) {
        if (!elements[i].isSymbol())
            continue;
        last = current->childNamed(elements[i].getSymbol());
        if (!last)
            return nullptr;
        current = last;
    }
    return reached(last);
}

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

std::vector<std::shared_ptr<Type>> SymbolTreeNode::followOuterTypes(const PathPtr& path, std::size_t n) {
    std::vector<std::shared_ptr<Type>> types;
    const SymbolTreeNode* current = this;
    const auto& elements = path->getPath();
    const auto count = consideredCount(*path, n);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& element = elements[i];
        if (!element.isSymbol())
            continue;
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

void SymbolTreeNode::collectMaximalValuedPathsForMemberAccess(const std::shared_ptr<MemberAccess>& memberAccess,
                                                              Paths& list, std::size_t start) {
    if (!memberAccess || !memberAccess->isFlat())
        return;
    const auto names = flatNames(memberAccess);
    SymbolTreeNode* current = this;
    for (std::size_t i = start; i < names.size(); ++i) {
        if (names[i] == "this")
            continue;
        auto* child = current->childNamed(names[i]);
        if (!child)
            return;
        current = child;
    }
    current->collectMaximalValuedPaths(list);
}

void SymbolTreeNode::collectEmptyPaths(Paths& list, const PathPtr& path) {
    if (!declaration) {
        for (const auto& [name, child] : children)
            child->collectEmptyPaths(list, path);
        return;
    }
    path->appendNode(declaration);
    // A symbol that is given a value gets it from its valued path, in
    // dependency order; only a symbol without one is made here, up front.
    const bool valued = valuedPath || declaration->getValue();
    auto type = declaration->getResolvedType();
    if (!valued && type && type->isModelDeclaration() && type->asModelDeclaration()->isEmpty())
        list.push_back(TopologicalPath::copy(*path, 0));
    for (const auto& [name, child] : children)
        child->collectEmptyPaths(list, path);
    path->pop();
}

void SymbolTreeNode::insertValuedPathAndReportDuplicates(const PathPtr& path) {
    // The path's symbols lead from the root to this node: its declaration is
    // the one a lookup of the path would find.
    auto value = path->getValue();
    auto valueType = value ? value->getType() : nullptr;
    auto declaredType = declaration ? declaration->getType() : nullptr;
    if (valueType && declaredType && value->isValid() && !valueType->isAssignableTo(declaredType))
        return;
    if (!valuedPath)
        valuedPath = path;
}

void SymbolTreeNode::invalidatePathsAndReportErrors(const PathPtr& path) {
    if (!declaration) {
        for (const auto& [name, child] : children)
            child->invalidatePathsAndReportErrors(path);
        return;
    }
    if (valuedPath)
        return;
    auto type = declaration->getResolvedType();
    if (type && type->isModelDeclaration() && type->asModelDeclaration()->isEmpty())
        return;

    path->appendNode(declaration);
    if (!children.empty()) {
        for (const auto& [name, child] : children)
            child->invalidatePathsAndReportErrors(path);
    } else {
        const Token token = path->length() > 1 ? path->at(1).getNameToken() : path->first().getNameToken();
        auto owningModel = declaration->getOwningModel();
        const std::string sourceId = owningModel ? owningModel->getSourceIdOrDefault() : std::string();
        reporter().reportError(
            MissingAssignmentError::create(token.line, token.column, sourceId, path->toSymbolString()));
    }
    path->pop();
}

SymbolTreeNode* SymbolTreeNode::walkTarget(const VarAssignment& member, bool createMissing, bool* covered) {
    SymbolTreeNode* current = this;
    bool anyValued = false;
    const auto& segments = member.getTargetSegments();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto name = segments.lexeme(i);
        current = createMissing ? current->childOrCreate(name) : current->childNamed(name);
        if (!current)
            return nullptr;
        anyValued = anyValued || current->valuedPath != nullptr;
    }
    if (covered)
        *covered = anyValued;
    return current;
}

SymbolTreeNode* SymbolTreeNode::existingBranch(const PathPtr& path, const std::shared_ptr<VarAssignment>& member,
                                               bool* covered) {
    auto* child = walkTarget(*member, false, covered);
    if (!child)
        SPDLOG_ERROR("Missing branch for {}", TopologicalPath::fromAppend(path, member)->toString());
    return child;
}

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
    for (const auto& open : openLengths)
        openModelPaths.push_back(TopologicalPath::copyUntil(path, open.length));
    Token token = model->getNameToken();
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
        open->setValid(false);
        if (open->hasElements() && open->last().getNode())
            open->last().getNode()->setValid(false);
    }
    reporter().reportError(
        CircularDependency::create(token.line, token.column, model->getSourceIdOrDefault(), text));
}

void SymbolTreeNode::grow_outer_types(const PathPtr& path, const std::shared_ptr<ModelDeclaration>& stopModel,
                                      OpenPaths& openModelPaths) {
    if (!path->hasElements())
        return;
    if (path->length() == 1 && path->first().getNode()->isVarAssignment()) {
        declaration = path->first().getNode()->asVarAssignment();
        return;
    }
    const auto& last = path->last().getNode();
    std::vector<std::shared_ptr<Annotation>> annotations;
    Members members;
    std::shared_ptr<ModelDeclaration> model;
    if (last->isModelDeclaration()) {
        model = last->asModelDeclaration();
        if (isOpen(openModelPaths, model.get())) {
            reportCycle(model, *path, openModelPaths);
            return;
        }
        openModelPaths.push_back({path->length(), model.get()});
        for (const auto& annotation : model->getAnnotations())
            if (annotation->getIdentifier().lexeme != "doc")
                annotations.push_back(annotation);
        members = assignmentsOf(*model);
    } else if (last->isVarAssignment()) {
        auto assignment = last->asVarAssignment();
        annotations = assignment->getAnnotations();
        members = assignment->getMembers();
    }

    const auto length = path->length();
    grow_outer_types_from_members(path, annotations, members);
    grow_outer_types_from_types(path, members, openModelPaths);

    if (model) {
        auto base = model->getExtends();
        if (base && base != stopModel) {
            Step step(path, base);
            grow_outer_types(path, stopModel, openModelPaths);
        }
        closePath(openModelPaths, length);
    }
}

void SymbolTreeNode::grow_outer_types_from_members(const PathPtr& path,
                                                   const std::vector<std::shared_ptr<Annotation>>& annotations,
                                                   const Members& members) {
    for (const auto& annotation : annotations) {
        const auto key = annotation->getIdentifier().lexeme;
        if (!annotationPaths)
            annotationPaths = std::make_unique<AnnotationPaths>();
        if (!annotationPaths->contains(key))
            annotationPaths->insert(key, TopologicalPath::fromAppend(path, annotation));
    }
    for (const auto& member : members) {
        if (!member || !member->isValid())
            continue;
        auto* child = walkTarget(*member, true, nullptr);
        if (member->hasType() && !child->declaration)
            child->declaration = member;
        // Paths are built only where a descent records or grows something.
        if (!member->getAnnotations().empty() || !member->getMembers().empty()) {
            Step step(path, member);
            child->grow_outer_types_from_members(path, member->getAnnotations(), member->getMembers());
        }
    }
}

void SymbolTreeNode::grow_outer_types_from_types(const PathPtr& path, const Members& members,
                                                 OpenPaths& openModelPaths) {
    for (const auto& member : members) {
        if (!member || !member->isValid())
            continue;
        auto* child = walkTarget(*member, true, nullptr);
        auto type = member->hasType() ? modelTypeOf(member) : nullptr;
        if (member->getMembers().empty() && !type)
            continue;
        Step memberStep(path, member);
        if (!member->getMembers().empty())
            child->grow_outer_types_from_types(path, member->getMembers(), openModelPaths);
        if (type) {
            Step typeStep(path, type);
            child->grow_outer_types(path, stopModelFor(member), openModelPaths);
        }
    }
}

void SymbolTreeNode::grow_max_paths(const PathPtr& path, const std::shared_ptr<ModelDeclaration>& stopModel,
                                    OpenPaths& openModelPaths) {
    if (!path->hasElements())
        return;
    if (path->length() == 1 && path->first().getNode()->isVarAssignment()) {
        valuedPath = TopologicalPath::copy(*path, 0);
        return;
    }
    const auto& last = path->last().getNode();
    Members members;
    std::shared_ptr<ModelDeclaration> model;
    if (last->isModelDeclaration()) {
        model = last->asModelDeclaration();
        if (isOpen(openModelPaths, model.get()))
            return;  // reported by the first phase
        openModelPaths.push_back({path->length(), model.get()});
        members = assignmentsOf(*model);
    } else if (last->isVarAssignment()) {
        members = last->asVarAssignment()->getMembers();
    }

    const auto length = path->length();
    grow_max_paths_from_members(path, members, tree->newScope());
    grow_max_paths_from_types(path, members, openModelPaths);

    if (model) {
        auto base = model->getExtends();
        if (base && base != stopModel) {
            Step step(path, base);
            grow_max_paths(path, stopModel, openModelPaths);
        }
        closePath(openModelPaths, length);
    }
}

void SymbolTreeNode::grow_max_paths_from_members(const PathPtr& path, const Members& members,
                                                 std::uint64_t scope) {
    for (const auto& member : members) {
        if (!member || !member->isValid())
            continue;
        bool covered = false;
        auto* child = existingBranch(path, member, &covered);
        if (!child)
            return;
        if (!member->getValue()) {
            if (!member->getMembers().empty() && !covered) {
                Step step(path, member);
                child->grow_max_paths_from_members(path, member->getMembers(), scope);
            }
            continue;
        }
        if (child->assignedInScope == scope) {
            const Token& segment = member->getTargetSegments().back();
            reporter().reportError(Error::create(SemanticError::SymbolAlreadyAssigned, segment.line, segment.column,
                                                 path->last().getSourceId()));
            continue;
        }
        child->assignedInScope = scope;
        if (!covered)
            child->insertValuedPathAndReportDuplicates(TopologicalPath::fromAppend(path, member));
    }
}

void SymbolTreeNode::grow_max_paths_from_types(const PathPtr& path, const Members& members,
                                               OpenPaths& openModelPaths) {
    for (const auto& member : members) {
        if (!member || !member->isValid())
            continue;
        bool covered = false;
        auto* child = existingBranch(path, member, &covered);
        if (!child)
            return;
        auto type = member->hasType() && !covered ? modelTypeOf(member) : nullptr;
        if (member->getMembers().empty() && !type)
            continue;
        Step memberStep(path, member);
        if (!member->getMembers().empty())
            child->grow_max_paths_from_types(path, member->getMembers(), openModelPaths);
        if (type) {
            Step typeStep(path, type);
            child->grow_max_paths(path, stopModelFor(member), openModelPaths);
        }
    }
}

}  // namespace Korvo
