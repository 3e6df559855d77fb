#include "korvo.eval/Evaluator.h"

#include <spdlog/spdlog.h>

#include "korvo.analysis/PathNode.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.error/Error.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/ModelDeclarationNotFound.h"
#include "korvo.eval/ExpressionEvaluator.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Expression.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.runtime/Object.h"
#include "korvo.runtime/ObjectTree.h"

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

// The name of an object made at position i of a walk: the root's name and the
// symbols up to it. Built only where an object is made, as paths run deep.
std::string nameAt(std::string text, const TopologicalPath::Elements& elements, std::size_t i) {
    for (std::size_t k = 1; k <= i; ++k)
        if (!elements[k].isModel()) text += "." + elements[k].toString();
    return text;
}

}  // namespace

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
    const auto paths = model->getTopologicalSort();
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
            const auto target = walk(root, path, 1, ended);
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
    std::shared_ptr<Object> instance = root;
    const auto thisPath = path->calculateThisPath();
    if (thisPath && thisPath->hasElements()) {
        instance = walk(root, thisPath, 0, ended);
        if (!instance) return !ended;
    }
    expressionEvaluator->setCurrentInstance(instance);
    if (const auto document = last.getOwningDocument()) expressionEvaluator->setCurrentDocument(document);
    const auto target = walk(root, path, 1, ended);
    if (!target) return !ended;

    const std::string memberName = last.getSymbol();
    Any value;
    if (const auto expression = path->getValue()) {
        value = expressionEvaluator->evalDynamic(expression);
    } else {
        const auto type = last.getType();
        if (const auto model = type ? type->asModelDeclaration() : nullptr) {
            value = Any::fromObject(expressionEvaluator->createInstance(model, target));
        }
    }
    if (value.isObject()) {
        const auto object = value.asObject();
        const auto declaration = object->getType();
        if (!declaration || !declaration->isConst()) {
            if (object->getName().empty()) object->setName(target->getName() + "." + memberName);
            if (!object->getOwner() && !ownsOrIs(object.get(), target)) object->setOwner(target);
        }
    }
    if (value.isUndefined()) {
        SPDLOG_DEBUG("Failed to evaluate value of assignment to {}", path->toString());
        return true;
    }
    target->setDynamic(memberName, std::move(value));
    if (path->isDefault()) target->addDefault(memberName);
    return true;
}

std::shared_ptr<Object> Evaluator::getOrCreateTargetInstance(const std::shared_ptr<Object>& root,
                                                             const std::shared_ptr<TopologicalPath>& path,
                                                             unsigned long skip) {
    bool ended = false;
    return walk(root, path, skip, ended);
}

std::shared_ptr<Object> Evaluator::walk(const std::shared_ptr<Object>& root,
                                        const std::shared_ptr<TopologicalPath>& path, unsigned long skip,
                                        bool& ended) {
    ended = false;
    const auto& elements = path->getPath();
    const std::size_t n = elements.size();
    if (n == 0) return nullptr;
    const PathNode& first = elements.front();
    std::shared_ptr<Object> current;
    std::string rootName;
    if (first.isConstModel()) {
        current = expressionEvaluator->createInstance(first.getNode()->asModelDeclaration(), nullptr);
        rootName = first.toString();
    } else {
        current = root;
        rootName = root->getType() ? root->getType()->getName() : root->getName();
    }
    for (std::size_t i = 1; i + skip < n; ++i) {
        const PathNode& element = elements[i];
        if (element.isModel()) continue;
        const Any member = current->getDynamic(element.getSymbol());
        if (member.isObject()) {
            current = member.asObject();
            continue;
        }
        if (!member.isUndefined()) {
            // The analysis only builds paths through members of model type;
            // a value of another kind here skips this one path.
            SPDLOG_ERROR("{} in {} is not an object", element.toString(), path->toString());
            const Token at = element.getNameToken();
            errorReporter->reportError(
                Error::create(SemanticError::TypeMismatch, at.line, at.column, sourceIdOf(element)));
            return nullptr;
        }
        const auto outerType = element.getOuterType();
        const auto model = outerType ? outerType->asModelDeclaration() : nullptr;
        if (!model) {
            SPDLOG_ERROR("target type of {} in {} not found", element.toString(), path->toString());
            const Token at = element.getNameToken();
            errorReporter->reportError(
                ModelDeclarationNotFound::create(at.line, at.column, sourceIdOf(element), element.toString()));
            ended = true;
            return nullptr;
        }
        auto created = expressionEvaluator->createInstance(model, current);
        if (!model->isConst()) created->setName(nameAt(rootName, elements, i));
        current->setDynamic(element.getSymbol(), Any::fromObject(created));
        current = std::move(created);
    }
    return current;
}

}  // namespace Korvo::Core
