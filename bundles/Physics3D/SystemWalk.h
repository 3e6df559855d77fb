#pragma once
// How readers of a model go through its system tree: an object and, depth
// first, the Physics3D systems among its object fields (array members are not
// looked into), each in listing order. The walk keeps a stack of its own, so
// a tree of any depth is walked without recursion, and it never enters a
// system it is inside already, so a cyclic model ends it.

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bundles/Physics3D/Physics3D.h"
#include "korvo.runtime/ClassAnswers.h"
#include "korvo.runtime/Object.h"

namespace Korvo::Physics3D {

using ObjectFields = std::vector<std::shared_ptr<Core::Object>>;

// Whether a system that two members share is walked once for each (a system
// that holds one it sits in is left out either way) or once only.
enum class SharedSystems { EachTime, Once };

// Calls enter(object, fields) before walking the object's member systems and
// leave(object, fields) after them. The fields hold what is walked.
template <typename Enter, typename Leave>
void walkSystems(const Core::Object& root, SharedSystems shared, Enter&& enter, Leave&& leave) {
    struct Level {
        const Core::Object* object;
        ObjectFields fields;
        std::size_t next;
    };
    std::unordered_set<const Core::Object*> entered{&root};
    std::vector<Level> levels;
    // A system holds many members of a few classes, most of them no system.
    Core::ClassAnswers classes;
    const auto open = [&](const Core::Object& object) {
        Level level{&object, {}, 0};
        object.extractObjectFieldsTo(level.fields);
        enter(object, level.fields);
        levels.push_back(std::move(level));
    };
    open(root);
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next < level.fields.size()) {
            const Core::Object* field = level.fields[level.next++].get();
            if (field && classes.isA<System>(*field) && entered.insert(field).second) {
                open(*field);
            }
            continue;
        }
        const Level done = std::move(level);
        levels.pop_back();
        leave(*done.object, done.fields);
        if (shared == SharedSystems::EachTime) {
            entered.erase(done.object);
        }
    }
}

}  // namespace Korvo::Physics3D
