#pragma once
// The members of each object that the passes walk, listed once per mapping:
// the passes ask a system for its members of one class after another (bodies,
// geometries, each kind of mate, actuator and drive-train part), and every ask
// listed all of the system's members anew. Each ask now filters the one list
// by class, in the order Object::getValues and Object::getEntries give, and
// judges each class of member once (ClassAnswers).

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvo.runtime/ClassAnswers.h"

namespace KorvoZan {

class MemberLists {
public:
    using Values = std::vector<std::shared_ptr<Korvo::Core::Object>>;
    using Entries = std::vector<std::pair<std::string, std::shared_ptr<Korvo::Core::Object>>>;

    // The owner's object members, as Object::getValues lists them before it filters.
    const Values& valuesOf(const Korvo::Core::Object& owner);
    // The owner's (name, object) members, as Object::getEntries lists them before it filters.
    const Entries& entriesOf(const Korvo::Core::Object& owner);

    // The members of class T, as owner.getValues<T>() gives them.
    template <typename T>
    std::vector<std::shared_ptr<T>> valuesOfClass(const Korvo::Core::Object& owner) {
        std::vector<std::shared_ptr<T>> typed;
        for (const auto& value : valuesOf(owner))
            if (auto member = classes.as<T>(value))
                typed.push_back(std::move(member));
        return typed;
    }

    // The (name, member) pairs of class T, as owner.getEntries<T>() gives them.
    template <typename T>
    std::vector<std::pair<std::string, std::shared_ptr<T>>> entriesOfClass(const Korvo::Core::Object& owner) {
        std::vector<std::pair<std::string, std::shared_ptr<T>>> typed;
        for (const auto& [name, value] : entriesOf(owner))
            if (auto member = classes.as<T>(value))
                typed.emplace_back(name, std::move(member));
        return typed;
    }

    // Whether the object is a T, as dynamic_cast tells it.
    template <typename T>
    bool isA(const Korvo::Core::Object& object) {
        return classes.isA<T>(object);
    }

    // The object as a T, as std::dynamic_pointer_cast gives it.
    template <typename T>
    std::shared_ptr<T> as(const std::shared_ptr<Korvo::Core::Object>& object) {
        return classes.as<T>(object);
    }

    // The answers behind isA and as, for code that asks them without the lists.
    Korvo::Core::ClassAnswers& classAnswers() { return classes; }

    // Forgets every list, at the end of a mapping: the objects may change
    // after it. What a class is stays known.
    void clear();

private:
    Korvo::Core::ClassAnswers classes;
    std::unordered_map<const Korvo::Core::Object*, Values> values;
    std::unordered_map<const Korvo::Core::Object*, Entries> entries;
};

}  // namespace KorvoZan
