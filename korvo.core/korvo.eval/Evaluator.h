#pragma once
// Turns one analysed model declaration into a tree of runtime objects by
// walking the model's ordered assignment paths.

#include <cstddef>
#include <memory>
#include <vector>

#include "korvo.runtime/EvaluatorContext.h"

namespace Korvo {
class ErrorReporter;
class ModelDeclaration;
class PathNode;
class TopologicalPath;
}  // namespace Korvo

namespace Korvo::Core {

class Object;
class ExpressionEvaluator;

class Evaluator {
public:
    Evaluator(std::shared_ptr<EvaluatorContext> context, std::shared_ptr<ErrorReporter> reporter);
    virtual ~Evaluator();

    // The root object as the handle of its tree (ObjectTree: the tree's
    // cycles go with the handle's last copy), or null (with an error record)
    // when an object on a path cannot be created.
    std::shared_ptr<Object> evalModel(const std::shared_ptr<ModelDeclaration>& model);
    // Walks the path from the root, creating missing objects on the way; the
    // last `skip` elements are not walked. Null when an object cannot be made.
    std::shared_ptr<Object> getOrCreateTargetInstance(const std::shared_ptr<Object>& root,
                                                      const std::shared_ptr<TopologicalPath>& path,
                                                      unsigned long skip);

private:
    // One assignment or annotation path; false when the evaluation must end.
    bool evalPath(const std::shared_ptr<Object>& root, const std::shared_ptr<TopologicalPath>& path);
    bool evalAssignment(const std::shared_ptr<Object>& root, const std::shared_ptr<TopologicalPath>& path);
    Any valueOfType(const PathNode& member, const std::shared_ptr<Object>& target);
    // Walks the first `count` elements of the path, as getOrCreateTargetInstance;
    // log messages name its first `named` elements, or its first
    // `namedPrefix` for an element among those. `ended` is set when a
    // missing type ends the evaluation.
    std::shared_ptr<Object> walk(const std::shared_ptr<Object>& root, const TopologicalPath& path, std::size_t count,
                                 std::size_t named, bool& ended, std::size_t namedPrefix = 0);
    class WalkCache;
    // An element still to walk, at its position in the path.
    struct Step {
        const PathNode* element;
        std::size_t position;
    };
    // The steps from `current` on, symbol elements only, the first last;
    // `resumed` is the element at which the cache gave `current`, or null.
    std::shared_ptr<Object> walkSteps(const std::shared_ptr<Object>& root, const TopologicalPath& path,
                                      std::size_t named, std::size_t namedPrefix, const std::vector<Step>& steps,
                                      std::shared_ptr<Object> current, WalkCache* cache, const PathNode* resumed,
                                      bool& ended);
    std::vector<Step> stepBuffer;

    // The objects that the walks of the running evaluation reached; null
    // outside one.
    WalkCache* walks = nullptr;

    std::shared_ptr<EvaluatorContext> context;
    std::shared_ptr<ErrorReporter> errorReporter;
    std::shared_ptr<ExpressionEvaluator> expressionEvaluator;
};

}  // namespace Korvo::Core
