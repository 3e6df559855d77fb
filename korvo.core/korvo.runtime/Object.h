#pragma once
// Base class of every runtime model object: type list, name, owner, dynamic
// members, annotations, defaults, once-only initialisation and readers.

#include <cstddef>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvo.runtime/Any.h"
#include "korvo.runtime/PackedNameSet.h"
#include "korvo.utils/InsertionOrderedMap.h"

namespace Korvo {
class Annotation;
class ModelDeclaration;
}  // namespace Korvo

namespace Korvo::Core {

class Object {
public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();

    // Virtual operations, in slot order after the destructor.
    virtual void onInit();
    virtual void setDynamic(const std::string& name, Any&& value);
    virtual void extractObjectFieldsTo(std::vector<std::shared_ptr<Object>>& out) const;
    virtual void extractEntriesTo(std::vector<std::pair<std::string, Any>>& out) const;
    virtual Any getDynamic(const std::string& name) const;
    virtual Any callDynamic(const std::string& name, const std::vector<Any>& args);
    // Once-only: members first, depth first, then onInit. Ends on reference
    // cycles; the walk keeps a stack of its own, so any depth is safe.
    virtual void triggerOnInit();
    // Every object this one holds in its members, once per stored reference
    // (arrays element by element), and the release of all of them. The
    // object tree's handle uses them to free what only cycles keep alive.
    using ReferenceVisitor = std::function<void(const std::shared_ptr<Object>&)>;
    virtual void visitReferences(const ReferenceVisitor& visit) const;
    virtual void dropReferences();
    // The object that getDynamic(name) would hold, or null where it would
    // hold none, asked without making an Any: the evaluator asks it of every
    // member it walks through or assigns. A class that overrides getDynamic
    // overrides this alike (the generated classes do).
    virtual const Object* objectAt(const std::string& name) const;

    const std::vector<std::string>& getTypeList() const;
    std::shared_ptr<ModelDeclaration> getType() const;
    void setType(std::shared_ptr<ModelDeclaration> type);
    std::string getName() const;
    // The name without a copy, for as long as the object keeps it.
    const std::string& getNameRef() const { return name; }
    void setName(std::string name);
    // The owner is held weakly, so a dropped tree is freed; this returns it
    // while it lives, else null.
    std::shared_ptr<Object> getOwner() const;
    void setOwner(const std::shared_ptr<Object>& owner);
    // Takes a view: callers ask by literal member names, and the set compares
    // bytes, so no string is made per question.
    bool isDefault(std::string_view name) const;
    void addDefault(const std::string& name);
    // The names of the members that hold defaults, as a set made for the caller.
    std::unordered_set<std::string> getDefaults() const;
    bool isInitialized() const;

    const std::vector<std::shared_ptr<Annotation>>& getAnnotations() const;
    void appendToAnnotations(std::shared_ptr<Annotation> annotation);
    std::vector<std::shared_ptr<Annotation>> findAnnotations(const std::string& identifier) const;

    // One member by name (not split at dots). Instantiated for double, long,
    // std::string and bool; throws std::runtime_error when missing or of the wrong kind.
    template <typename T>
    T get(const std::string& key) const;

    // Dotted paths; ".name" and "member..name" address annotations.
    std::shared_ptr<Object> getObject(const std::string& path) const;
    double getNumber(const std::string& path) const;
    std::string getString(const std::string& path) const;
    bool getBool(const std::string& path) const;

    // Member objects of class T, in listing order.
    template <typename T>
    std::vector<std::shared_ptr<T>> getValues() const;
    template <typename T>
    std::vector<std::pair<std::string, std::shared_ptr<T>>> getEntries() const;

    // One line of JSON text for the tree below this object.
    std::string toJson() const;
    void writeMembersAsJson(std::ostringstream& stream, unsigned count,
                            std::unordered_set<const Object*>& writing) const;

protected:
    // The members that initialisation enters, in order: a class lists its
    // own set object members, then calls its base's listInitMembers. The
    // chain ends here, with the dynamic members.
    virtual void listInitMembers(std::vector<std::shared_ptr<Object>>& out) const;
    // Whether the initialisation that reached this object came to it as a
    // member of another object, rather than starting at it.
    bool initialisedAsMember() const { return reachedAsMember; }
    // For the destructor of every class with object members: lets go of the
    // objects this one holds, and of what they alone hold in turn, one after
    // the other, so that a chain of any depth is freed without nested
    // destructors. Only the first call does anything.
    void releaseReferences();
    // The chain of visitReferences and dropReferences overrides ends here,
    // with the dynamic members.
    void visitDynamicReferences(const ReferenceVisitor& visit) const;
    void dropDynamicReferences();

    // The chain of type names from the root class to the object's class is
    // the same for every object of a class, so the class keeps it, once:
    // each constructor of a subclass points the object at its own list,
    //     static const TypeList types = extendedTypeList("Korvo::Math::Vec3");
    //     typeList = &types;
    // made the first time from the list its base's constructor set.
    using TypeList = std::vector<std::string>;
    TypeList extendedTypeList(const char* name) const;

    const TypeList* typeList;
    // Dynamic members in the order they were first set, so listings, JSON
    // text and initialisation order are the same on every run.
    Internal::InsertionOrderedMap<std::string, Any> dynamicFields;
    std::vector<std::shared_ptr<Annotation>> annotations;
    // The members that hold defaults: most objects have a few, scanned in
    // order in one buffer, with no string or table of their own per name.
    PackedNameSet defaults;
    std::shared_ptr<ModelDeclaration> type;
    std::string name;
    std::weak_ptr<Object> owner;
    bool initialized = false;
    bool reachedAsMember = false;
    bool referencesReleased = false;

private:
    // Marks the object and returns true the first time only, so an object
    // reached again through a cycle is not entered twice.
    bool beginInit();
};

template <typename T>
std::vector<std::shared_ptr<T>> Object::getValues() const {
    std::vector<std::shared_ptr<Object>> fields;
    extractObjectFieldsTo(fields);
    std::vector<std::shared_ptr<T>> result;
    for (const auto& field : fields) {
        if (auto typed = std::dynamic_pointer_cast<T>(field)) {
            result.push_back(std::move(typed));
        }
    }
    return result;
}

template <typename T>
std::vector<std::pair<std::string, std::shared_ptr<T>>> Object::getEntries() const {
    std::vector<std::pair<std::string, Any>> entries;
    extractEntriesTo(entries);
    std::vector<std::pair<std::string, std::shared_ptr<T>>> result;
    for (auto& entry : entries) {
        if (!entry.second.isObject()) {
            continue;
        }
        if (auto typed = std::dynamic_pointer_cast<T>(entry.second.asObject())) {
            result.emplace_back(entry.first, std::move(typed));
        }
    }
    return result;
}

template <>
double Object::get<double>(const std::string& key) const;
template <>
long Object::get<long>(const std::string& key) const;
template <>
std::string Object::get<std::string>(const std::string& key) const;
template <>
bool Object::get<bool>(const std::string& key) const;

}  // namespace Korvo::Core
