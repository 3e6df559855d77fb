#pragma once
// Whether an object is of a class, judged once per class of object: the
// mapping's passes and the snapping filter every member of a system by one
// class after another, and a dynamic_cast that fails walks the object's
// whole chain of base classes, comparing type names on the way. Most members
// are of none of the classes asked for, and cost a lookup each.

#include <cstddef>
#include <functional>
#include <memory>
#include <typeinfo>

#include "korvo.runtime/Object.h"
#include "korvo.utils/InsertionOrderedMap.h"

namespace Korvo::Core {

class ClassAnswers {
public:
    // Whether dynamic_cast<const T*>(&object) finds a T. Object is a base of
    // every object class once, so the answer is that of the object's class;
    // a class with two type_info objects (one per shared library) is judged
    // twice, alike.
    template <typename T>
    bool isA(const Object& object) {
        const Key key{&typeid(object), &typeid(T)};
        return answers.lookupOrInsert(key, [&] { return dynamic_cast<const T*>(&object) != nullptr; });
    }

    // The object as a T, as std::dynamic_pointer_cast and dynamic_cast give it.
    template <typename T>
    std::shared_ptr<T> as(const std::shared_ptr<Object>& object) {
        return object && isA<T>(*object) ? std::static_pointer_cast<T>(object) : nullptr;
    }
    template <typename T>
    T* as(Object* object) {
        return object && isA<T>(*object) ? static_cast<T*>(object) : nullptr;
    }

private:
    struct Key {
        const std::type_info* object;
        const std::type_info* wanted;
        bool operator==(const Key& other) const { return object == other.object && wanted == other.wanted; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            const std::hash<const void*> hash;
            return hash(key.object) * 31 + hash(key.wanted);
        }
    };

    Internal::InsertionOrderedMap<Key, bool, KeyHash> answers;
};

}  // namespace Korvo::Core
