#pragma once
// Remembers what a test of an object's dynamic class found (a row of a
// table, a flag), one entry per class met, so that a listener tests each
// class once instead of every object in every step. The answer must follow
// from the class alone.

#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace KorvoZan::Internal {

template <typename Fact>
class ClassMemo {
public:
    // The fact for the class of `object`, found by `find(object)` the first time.
    template <typename Object, typename Find>
    const Fact& of(const Object& object, Find&& find) {
        // Objects of one class tend to come in runs: the class met last is
        // told by the address of its type information, without hashing.
        const std::type_info& type = typeid(object);
        if (&type == last_type) {
            return *last_fact;
        }
        auto known = facts.find(std::type_index(type));
        if (known == facts.end()) {
            known = facts.emplace(std::type_index(type), find(object)).first;
        }
        last_type = &type;
        last_fact = &known->second;
        return known->second;
    }

private:
    // Entries of an unordered map stay where they are when it grows.
    std::unordered_map<std::type_index, Fact> facts;
    const std::type_info* last_type = nullptr;
    const Fact* last_fact = nullptr;
};

}  // namespace KorvoZan::Internal
