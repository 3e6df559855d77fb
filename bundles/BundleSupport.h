#pragma once
// Shared pieces of the generated bundle classes: the member-method entry
// type, value conversions for name-based access and native entries, and the
// class descriptions that the generated-scheme tests walk.

#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvo.runtime/Any.h"
#include "korvo.runtime/EvaluatorContext.h"
#include "korvo.runtime/Object.h"

namespace Korvo::Bundles {

using Korvo::Core::Any;
using Korvo::Core::Object;

// A member native: receiver and arguments by value, as the tables store them.
using MemberMethod = Any (*)(Object*, std::vector<Any>);
using MethodTable = std::unordered_map<std::string, MemberMethod>;

enum class MemberKind { Real, Int, Bool, String, Object };

struct MemberInfo {
    std::string name;
    MemberKind kind;
    bool array;
    std::string classKey;                        // member class, for objects
    Korvo::Core::EvaluatorContext::Factory makeValue;  // a new object of that class
};

struct ClassInfo {
    std::string key;       // "Math::Vec3"
    std::string typeName;  // "Korvo::Math::Vec3"
    Korvo::Core::EvaluatorContext::Factory factory;
    std::vector<MemberInfo> members;  // every level, listing order, narrowed types
    const MethodTable* methods;
};

namespace Internal {

inline Any wrap(double value) { return Any(value); }
inline Any wrap(long value) { return Any(value); }
inline Any wrap(bool value) { return Any(value); }
inline Any wrap(std::string value) { return Any(std::move(value)); }

template <typename T>
Any wrap(std::shared_ptr<T> value) {
    return Any(std::shared_ptr<Object>(std::move(value)));
}

template <typename T>
Any wrap(std::vector<T> values) {
    std::vector<Any> out;
    out.reserve(values.size());
    for (auto& value : values) {
        out.push_back(wrap(std::move(value)));
    }
    return Any(std::move(out));
}

// std::vector<bool> hands out proxies, not bools.
inline Any wrap(std::vector<bool> values) {
    std::vector<Any> out;
    out.reserve(values.size());
    for (bool value : values) {
        out.push_back(Any(value));
    }
    return Any(std::move(out));
}

// Narrows an object to T, or to an empty pointer where it is of another
// class. Most objects a member holds are of exactly the member's class, which
// one type comparison answers without the base-class search of a dynamic cast.
template <typename T, typename U>
std::shared_ptr<T> narrow(std::shared_ptr<U> value) {
    if (value && typeid(*value) == typeid(T)) return std::static_pointer_cast<T>(std::move(value));
    return std::dynamic_pointer_cast<T>(std::move(value));
}

template <typename T>
std::shared_ptr<T> toObject(const Any& value) {
    return narrow<T>(value.asObject());
}

// Narrows every entry; an entry of another class becomes an empty one.
template <typename Narrow, typename Wide>
std::vector<std::shared_ptr<Narrow>> narrowAll(const std::vector<std::shared_ptr<Wide>>& values) {
    std::vector<std::shared_ptr<Narrow>> out;
    out.reserve(values.size());
    for (const auto& value : values) {
        out.push_back(narrow<Narrow>(value));
    }
    return out;
}

}  // namespace Internal
}  // namespace Korvo::Bundles
