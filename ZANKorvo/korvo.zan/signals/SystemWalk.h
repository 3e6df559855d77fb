#pragma once
// How the signal listeners and the remote session search a model for its
// signal ports: the walk of Korvo::Physics3D::walkSystems from the model's root.

#include <memory>
#include <vector>

#include "bundles/Physics3D/SystemWalk.h"
#include "korvo.runtime/Object.h"

namespace KorvoZan::Internal {

using Korvo::Physics3D::ObjectFields;

// Calls enter(object, fields) before walking the object's member systems and
// leave(object, fields) after them; a system that two members share is
// walked for each.
template <typename Enter, typename Leave>
void walkSystems(const std::shared_ptr<Korvo::Core::Object>& root, Enter&& enter, Leave&& leave) {
    if (root) {
        Korvo::Physics3D::walkSystems(*root, Korvo::Physics3D::SharedSystems::EachTime, enter, leave);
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
