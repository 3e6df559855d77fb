#include "korvo.eval/Evaluator.h"

#include <spdlog/spdlog.h>

#include <iterator>
#include <utility>
#include <vector>

#include "korvo.analysis/PathNode.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.error/Error.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/ModelDeclarationNotFound.h"
#include "korvo.eval/ExpressionEvaluator.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Expression.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.runtime/Object.h"
#include "korvo.runtime/ObjectTree.h"
#include "korvo.utils/InsertionOrderedMap.h"

namespace Korvo::Core {

namespace {

std::string sourceIdOf(const PathNode& element) {
    const auto document = element.getOwningDocument();
    return document ? document->getSourceId() : "";
}

// True when the object is the target or one of its owners: such an object
// must not become owned by the target.
bool ownsOrIs(const Object* object, std::shared_ptr<Object> target) {
    for (; target; target = target->getOwner()) {
        if (target.get() == object) return true;
    }
    return false;
}

// "owner.member", the name of an object set as a member, made in one piece.
std::string memberNameIn(const std::string& owner, const std::string& member) {
    std::string text;
    text.reserve(owner.size() + 1 + member.size());
    text += owner;
    text += '.';
    text += member;
    return text;
}

// The name the root of a walk gives the objects made below it.
std::string rootNameOf(const std::shared_ptr<Object>& root, const PathNode& first) {
    if (first.isConstModel()) return first.toString();
    return root->getType() ? root->getType()->getName() : root->getName();
}

// The name of a walk's object at an element: the name of the element before
// it, and the element's symbol; model elements add nothing.
void appendName(std::string& text, const PathNode& element) {
    if (element.isModel()) return;
    text += '.';
    text += element.getSymbol();  // what toString gives for a symbol, without a copy
}

// The name of an object made at position i of a walk: the root's name and the
// symbols up to it. Built only where an object is made, as paths run deep.
std::string nameAt(std::string text, const TopologicalPath::Elements& elements, std::size_t i) {
    for (std::size_t k = 1; k <= i; ++k) appendName(text, elements[k]);
    return text;
}

// The text of the first `count` elements of a path, for log messages.
std::string describe(const TopologicalPath& path, std::size_t count) {
    return count >= path.length() ? path.toString() : TopologicalPath::copyUntil(path, count)->toString();
}

// True for a number, string or truth value written as such: its value is
// the same whatever object it is computed for.
bool isLiteral(const Expression* expression) {
    if (!expression || !expression->isConstant()) return false;
    switch (static_cast<const Constant&>(*expression).getTokenType()) {
        case TokenType::Number:
        case TokenType::StringLiteral:
        case TokenType::MultilineString:
        case TokenType::True:
        case TokenType::False: return true;
        default: return false;
    }
}

// True when every element at the positions [from, to) of the path is a model element.
bool onlyModelsBetween(const TopologicalPath& path, std::size_t from, std::size_t to) {
    bool models = true;
    path.visitBackward([&](const PathNode& element, std::size_t position) {
        if (position >= to) return true;
        if (position < from) return false;
        models = element.isModel();
        return models;
    });
    return models;
}

}  // namespace

// The objects that the walks of one evaluation reached, by the path element
// they were reached at, each with the object that holds it. The paths share
// their leading elements, so that a walk goes on from the deepest element an
// earlier walk reached instead of from the root. An entry is used only while
// its holder still holds it there; a member that held an object and is given
// another value drops every entry, as walks below it may have passed it.
class Evaluator::WalkCache {
public:
    explicit WalkCache(const Object* root) : root(root) {}

    void reserve(std::size_t count) { entries.reserve(count); }

    bool serves(const Object* walkRoot) const { return walkRoot == root; }

    std::shared_ptr<Object> find(const PathNode& element) {
        const Entry* entry = entries.lookup(&element);
        if (!entry) return nullptr;
        auto object = entry->object.lock();
        const auto owner = object ? entry->owner.lock() : nullptr;
        if (owner) {
            if (owner->objectAt(element.getSymbol()) == object.get()) return object;
        }
        entries.clear();
        return nullptr;
    }

    // `name` is what a walk names an object made at the element, when the walk knew it.
    // An entry kept again takes the new values in place.
    void keep(const PathNode& element, const std::shared_ptr<Object>& owner, const std::shared_ptr<Object>& object,
              const std::string& name) {
        Entry& entry = entryAt(element, owner, object);
        entry.name = name;
        entry.namedAsObject = false;
    }

    // As keep, for an object that took the walk's name as its own: the name
    // is read from it, not copied (an object's name, once given, stays).
    void keepNamedAsObject(const PathNode& element, const std::shared_ptr<Object>& owner,
                           const std::shared_ptr<Object>& object) {
        Entry& entry = entryAt(element, owner, object);
        entry.name.clear();
        entry.namedAsObject = true;
    }

    // The name kept with the element, or null; `object` is what find gave for it.
    const std::string* nameAt(const PathNode& element, const Object& object) {
        const Entry* entry = entries.lookup(&element);
        if (!entry) return nullptr;
        if (entry->namedAsObject) return &object.getNameRef();
        return entry->name.empty() ? nullptr : &entry->name;
    }

    void clear() { entries.clear(); }

private:
    struct Entry {
        std::weak_ptr<Object> owner;
        std::weak_ptr<Object> object;
        std::string name;  // empty when namedAsObject
        bool namedAsObject = false;
    };

    Entry& entryAt(const PathNode& element, const std::shared_ptr<Object>& owner,
                   const std::shared_ptr<Object>& object) {
        const std::size_t before = entries.size();
        const Entry& found = entries.lookupOrInsert(&element, [&] { return Entry{owner, object, {}, false}; });
        // The map hands its entries out as const; this one is the cache's own.
        Entry& entry = const_cast<Entry&>(found);
        if (entries.size() == before) {
            entry.owner = owner;
            entry.object = object;
        }
        return entry;
    }
    const Object* root;
    Internal::InsertionOrderedMap<const PathNode*, Entry> entries;
};

Evaluator::Evaluator(std::shared_ptr<EvaluatorContext> context, std::shared_ptr<ErrorReporter> reporter)
    : context(std::move(context)),
      errorReporter(std::move(reporter)),
      expressionEvaluator(std::make_shared<ExpressionEvaluator>(this->context, errorReporter)) {}

Evaluator::~Evaluator() = default;

std::shared_ptr<Object> Evaluator::evalModel(const std::shared_ptr<ModelDeclaration>& model) {
    if (!model) {
        SPDLOG_ERROR("No model declaration to evaluate");
        errorReporter->reportError(ModelDeclarationNotFound::create(0, 0, "", ""));
        return nullptr;
    }
    // Read in place: evaluation neither sorts nor unbinds the model.
    const auto& paths = model->getTopologicalSort();
    if (const auto document = model->getOwningDocument()) expressionEvaluator->setCurrentDocument(document);
    std::shared_ptr<Object> root;
    try {
        root = expressionEvaluator->createInstance(model, nullptr);
    } catch (const std::exception& error) {
        SPDLOG_ERROR("Creating {} failed: {}", model->getName(), error.what());
        const Token at = model->getNameToken();
        errorReporter->reportError(
            Error::create(SemanticError::MissingImplementation, at.line, at.column, model->getSourceIdOrDefault()));
        return nullptr;
    }
    root->setName(model->getName());
    WalkCache cache(root.get());
    // Most paths keep an entry or so: room for them at once, not by doubling.
    cache.reserve(paths.size());
    struct Scope {
        WalkCache*& slot;
        WalkCache* saved;
        ~Scope() { slot = saved; }
    } scope{walks, std::exchange(walks, &cache)};
    for (const auto& path : paths) {
        if (!evalPath(root, path)) {
            // The evaluation ends here: no handle will free the part made.
            expressionEvaluator->setCurrentInstance(nullptr);
            ObjectTree::releaseCycles(std::move(root));
            return nullptr;
        }
    }
    expressionEvaluator->setCurrentInstance(nullptr);
    return ObjectTree::handle(std::move(root));
}

bool Evaluator::evalPath(const std::shared_ptr<Object>& root, const std::shared_ptr<TopologicalPath>& path) {
    if (!path || !path->isValid() || !path->hasElements()) return true;
    const auto& rootNode = path->first().getNode();
    const auto first = rootNode ? rootNode->asVarAssignment() : nullptr;
    if (first && first->isRootVarDeclaration()) return true;  // computed where a name refers to it
    const PathNode& last = path->last();
    try {
        if (last.getNode() && last.getNode()->isAnnotation()) {
            bool ended = false;
            const auto target = walk(root, *path, path->length() - 1, path->length(), ended);
            if (target) target->appendToAnnotations(last.getNode()->asAnnotation());
            return !ended;
        }
        return evalAssignment(root, path);
    } catch (const std::exception& error) {
        // Native code (a factory or a typed setter) threw; the member stays unset.
        SPDLOG_ERROR("Evaluation of {} failed: {}", path->toString(), error.what());
        const Token at = last.getNameToken();
        errorReporter->reportError(
            Error::create(SemanticError::MissingImplementation, at.line, at.column, sourceIdOf(last)));
        return true;
    }
}

bool Evaluator::evalAssignment(const std::shared_ptr<Object>& root, const std::shared_ptr<TopologicalPath>& path) {
    const PathNode& last = path->last();
    bool ended = false;
    const std::size_t n = path->length();
    std::shared_ptr<Object> target;
    const auto expression = path->getValue();
    // "this" is the object at the end of the path's leading part, walked in
    // place; the target is that same object when only model elements follow
    // that part, as for a member set in the body of its holder's model.
    // A literal owes nothing to "this", whose elements the target's walk
    // passes in turn, naming them alike in its log messages.
    const std::size_t thisLength = path->thisPathLength();
    const bool literal = isLiteral(expression.get()) && thisLength < n;
    if (thisLength && !literal) {
        std::shared_ptr<Object> instance = walk(root, *path, thisLength, thisLength, ended);
        if (!instance) return !ended;
        if (thisLength < n && onlyModelsBetween(*path, thisLength, n - 1)) target = instance;
        expressionEvaluator->setCurrentInstance(std::move(instance));
    } else if (!literal) {
        expressionEvaluator->setCurrentInstance(root);
    }
    // Consecutive paths mostly come from one document: the handle is handed
    // over only when it changes.
    if (auto document = last.getOwningDocument(); document && document != expressionEvaluator->getCurrentDocument())
        expressionEvaluator->setCurrentDocument(std::move(document));
    if (!target) target = walk(root, *path, n - 1, n, ended, literal ? thisLength : 0);
    if (!target) return !ended;

    const std::string& memberName = last.getSymbol();
    Any value = expression ? expressionEvaluator->evalDynamic(expression) : valueOfType(last, target);
    if (value.isObject()) {
        const auto object = value.asObject();
        const auto declaration = object->getType();
        if (!declaration || !declaration->isConst()) {
            if (object->getNameRef().empty()) object->setName(memberNameIn(target->getNameRef(), memberName));
            if (!object->getOwner() && !ownsOrIs(object.get(), target)) object->setOwner(target);
        }
    }
    if (value.isUndefined()) {
        SPDLOG_DEBUG("Failed to evaluate value of assignment to {}", path->toString());
        return true;
    }
    if (walks && target->objectAt(memberName)) walks->clear();
    target->setDynamic(memberName, std::move(value));
    if (path->isDefault()) target->addDefault(memberName);
    return true;
}

// What a member without a value holds: an object of its model type, if it has one.
Any Evaluator::valueOfType(const PathNode& member, const std::shared_ptr<Object>& target) {
    const auto type = member.getType();
    const auto model = type ? type->asModelDeclaration() : nullptr;
    return model ? Any::fromObject(expressionEvaluator->createInstance(model, target)) : Any();
}

std::shared_ptr<Object> Evaluator::getOrCreateTargetInstance(const std::shared_ptr<Object>& root,
                                                             const std::shared_ptr<TopologicalPath>& path,
                                                             unsigned long skip) {
    // Paths from elsewhere share no elements with the evaluation's own.
    WalkCache* saved = std::exchange(walks, nullptr);
    bool ended = false;
    const std::size_t n = path->length();
    auto result = walk(root, *path, skip < n ? n - skip : 0, n, ended);
    walks = saved;
    return result;
}

std::shared_ptr<Object> Evaluator::walk(const std::shared_ptr<Object>& root, const TopologicalPath& path,
                                        std::size_t count, std::size_t named, bool& ended, std::size_t namedPrefix) {
    ended = false;
    if (!path.hasElements()) return nullptr;
    const PathNode& first = path.first();
    const bool fromConstModel = first.isConstModel();
    std::shared_ptr<Object> current;
    WalkCache* cache = nullptr;
    if (fromConstModel) {
        current = expressionEvaluator->createInstance(first.getNode()->asModelDeclaration(), nullptr);
    } else {
        cache = walks && walks->serves(root.get()) ? walks : nullptr;
    }
    // The symbols to walk, back to the deepest one reached before (a walk
    // passes model elements by); the buffer is taken for the walk, so that
    // walks make no vector of their own.
    std::vector<Step> steps = std::exchange(stepBuffer, {});
    steps.clear();
    const PathNode* resumed = nullptr;
    path.visitSymbolsBackward([&](const PathNode& element, std::size_t position) {
        if (position >= count) return true;
        if (position == 0) return false;
        if (cache) {
            if (auto reached = cache->find(element)) {
                current = std::move(reached);
                resumed = &element;
                return false;
            }
        }
        steps.push_back({&element, position});
        return true;
    });
    // A walk the cache resumes starts at what it gave; others at the root.
    if (!resumed && !fromConstModel) current = root;
    auto result = walkSteps(root, path, named, namedPrefix, steps, std::move(current), cache, resumed, ended);
    stepBuffer = std::move(steps);
    return result;
}

std::shared_ptr<Object> Evaluator::walkSteps(const std::shared_ptr<Object>& root, const TopologicalPath& path,
                                             std::size_t named, std::size_t namedPrefix, const std::vector<Step>& steps,
                                             std::shared_ptr<Object> current, WalkCache* cache,
                                             const PathNode* resumed, bool& ended) {
    const PathNode& first = path.first();
    // The name of the element last passed, once the walk makes its first
    // object (nameAt), then built on step by step: a deep walk makes many.
    std::string name;
    bool naming = false;
    const std::string unnamed;
    // The object the cache gave at `resumed`, whose name the cache may read:
    // its holder keeps it, as the walk reads members only until it names.
    const Object* reached = resumed ? current.get() : nullptr;
    auto startNaming = [&](std::vector<Step>::const_reverse_iterator at) {
        const std::string* known = resumed ? cache->nameAt(*resumed, *reached) : nullptr;
        if (!known) {
            name = nameAt(rootNameOf(root, first), path.getPath(), at->position - 1);
        } else {
            name = *known;
            for (auto passed = steps.rbegin(); passed != at; ++passed) appendName(name, *passed->element);
        }
        naming = true;
    };
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        const PathNode& element = *step->element;
        const std::size_t shown = step->position < namedPrefix ? namedPrefix : named;
        const Any member = current->getDynamic(element.getSymbol());
        if (member.isObject()) {
            auto next = member.asObject();
            if (naming) appendName(name, element);
            if (cache) cache->keep(element, current, next, naming ? name : unnamed);
            current = std::move(next);
            continue;
        }
        if (!member.isUndefined()) {
            // The analysis only builds paths through members of model type;
            // a value of another kind here skips this one path.
            SPDLOG_ERROR("{} in {} is not an object", element.toString(), describe(path, shown));
            const Token at = element.getNameToken();
            errorReporter->reportError(
                Error::create(SemanticError::TypeMismatch, at.line, at.column, sourceIdOf(element)));
            return nullptr;
        }
        const auto outerType = element.getOuterType();
        const auto model = outerType ? outerType->asModelDeclaration() : nullptr;
        if (!model) {
            SPDLOG_ERROR("target type of {} in {} not found", element.toString(), describe(path, shown));
            const Token at = element.getNameToken();
            errorReporter->reportError(
                ModelDeclarationNotFound::create(at.line, at.column, sourceIdOf(element), element.toString()));
            ended = true;
            return nullptr;
        }
        if (!naming) startNaming(step);
        auto created = expressionEvaluator->createInstance(model, current);
        appendName(name, element);
        if (model->isConst()) {
            if (cache) cache->keep(element, current, created, name);
        } else {
            // The object made last takes the name itself: no step follows that extends it.
            created->setName(std::next(step) == steps.rend() ? std::move(name) : name);
            if (cache) cache->keepNamedAsObject(element, current, created);
        }
        current->setDynamic(element.getSymbol(), Any::fromObject(created));
        current = std::move(created);
    }
    return current;
}

}  // namespace Korvo::Core
