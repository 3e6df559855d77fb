// The runtime object model as Python sees it: Object, the base of every
// model object, with its dynamic members; Any, the tagged value they take
// and give; and the vectors of those that the dynamic members fill. The
// main module wraps them; the bundle modules import them for the type
// table only.

%{
#include <sstream>
#include <utility>

#include "korvo.runtime/Any.h"
#include "korvo.runtime/Object.h"
%}

%shared_ptr(Korvo::Core::Object)
%korvo_object_result(Korvo::Core::Object)

%template(StringVector) std::vector<std::string>;

namespace Korvo::Core {

enum class AnyType : int { Int = 0, Real = 1, Bool = 2, String = 3, Object = 4, Array = 5, Undefined = 6 };

class Object;

// A value of one of the kinds Int, Real, Bool, String, Object, Array or
// Undefined (the default).
class Any {
public:
    Any();
    Any(double value);
    Any(long value);
    Any(bool value);
    Korvo::Core::AnyType getType() const;
    bool isInt() const;
    bool isReal() const;
    bool isBool() const;
    bool isString() const;
    bool isObject() const;
    bool isArray() const;
    bool isUndefined() const;
    // Each raises RuntimeError when the kind does not fit; asReal also takes an Int.
    double asReal() const;
    long asInt() const;
    bool asBool() const;
    std::string asString() const;
    const std::vector<Korvo::Core::Any>& asArray() const;
    std::shared_ptr<Korvo::Core::Object> asObject() const;
};

}  // namespace Korvo::Core

%template(AnyVector) std::vector<Korvo::Core::Any>;
%template(ObjectVector) std::vector<std::shared_ptr<Korvo::Core::Object>>;
%template(Entry) std::pair<std::string, Korvo::Core::Any>;
%template(EntryVector) std::vector<std::pair<std::string, Korvo::Core::Any>>;

%extend Korvo::Core::Any {
    Any(const std::string& value) { return new Korvo::Core::Any(std::string(value)); }
    Any(std::shared_ptr<Korvo::Core::Object> value) { return new Korvo::Core::Any(std::move(value)); }
    Any(const std::vector<Korvo::Core::Any>& values) {
        return new Korvo::Core::Any(std::vector<Korvo::Core::Any>(values));
    }
    std::string __repr__() const {
        std::ostringstream text;
        text << *$self;
        return text.str();
    }
}

namespace Korvo::Core {

class Object {
public:
    Object();
    virtual ~Object();
    virtual void setDynamic(const std::string& name, Korvo::Core::Any&& value);
    virtual void extractObjectFieldsTo(std::vector<std::shared_ptr<Korvo::Core::Object>>& out) const;
    virtual void extractEntriesTo(std::vector<std::pair<std::string, Korvo::Core::Any>>& out) const;
    virtual Korvo::Core::Any getDynamic(const std::string& name) const;
    virtual Korvo::Core::Any callDynamic(const std::string& name, const std::vector<Korvo::Core::Any>& args);
    virtual void triggerOnInit();

    // The class names from "Korvo::Core::Object" to the object's own.
    const std::vector<std::string>& getTypeList() const;
    std::string getName() const;
    std::shared_ptr<Korvo::Core::Object> getOwner() const;
    bool isInitialized() const;
    // Dotted member paths below the object.
    std::shared_ptr<Korvo::Core::Object> getObject(const std::string& path) const;
    double getNumber(const std::string& path) const;
    std::string getString(const std::string& path) const;
    bool getBool(const std::string& path) const;
    std::string toJson() const;
};

}  // namespace Korvo::Core
