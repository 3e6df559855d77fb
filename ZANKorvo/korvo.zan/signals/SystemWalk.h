#pragma once
// How the signal listeners and the remote session search a model for its
// signal ports: an object and, depth first, the Physics3D systems among its
// object fields (array members are not looked into). A system that holds a
// system it sits in is not entered again, so a cyclic model ends the walk.

#include <algorithm>
#include <memory>
#include <vector>

#include "bundles/Physics3D/Physics3D.h"
#include "korvo.runtime/Object.h"

namespace KorvoZan::Internal {

using ObjectFields = std::vector<std::shared_ptr<Korvo::Core::Object>>;

// Calls enter(object, fields) before walking the object's member systems and
// leave(object, fields) after them.
template <typename Enter, typename Leave>
void walkSystems(const std::shared_ptr<Korvo::Core::Object>& object, Enter&& enter, Leave&& leave,
                 std::vector<const Korvo::Core::Object*>& path) {
    path.push_back(object.get());
    ObjectFields fields;
    object->extractObjectFieldsTo(fields);
    enter(*object, fields);
    for (const auto& field : fields) {
        if (dynamic_cast<const Korvo::Physics3D::System*>(field.get()) &&
            std::find(path.begin(), path.end(), field.get()) == path.end()) {
            walkSystems(field, enter, leave, path);
        }
    }
    leave(*object, fields);
    path.pop_back();
}

template <typename Enter, typename Leave>
void walkSystems(const std::shared_ptr<Korvo::Core::Object>& root, Enter&& enter, Leave&& leave) {
    std::vector<const Korvo::Core::Object*> path;
    if (root) {
        walkSystems(root, enter, leave, path);
    }
}

// The fields of class T, in order.
template <typename T>
std::vector<std::shared_ptr<T>> fieldsOf(const ObjectFields& fields) {
    std::vector<std::shared_ptr<T>> typed;
    for (const auto& field : fields) {
        if (auto match = std::dynamic_pointer_cast<T>(field)) {
            typed.push_back(std::move(match));
        }
    }
    return typed;
}

}  // namespace KorvoZan::Internal
