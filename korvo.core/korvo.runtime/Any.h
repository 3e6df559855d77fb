#pragma once
// The tagged value of the runtime: every member read or written by name,
// every native argument and result and every evaluation value is an Any.

#include <memory>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace Korvo::Core {

class Object;

enum class AnyType : int {
    Int = 0,
    Real = 1,
    Bool = 2,
    String = 3,
    Object = 4,
    Array = 5,
    Undefined = 6,
};

class Any {
public:
    Any();
    Any(double value);
    Any(long value);
    Any(bool value);
    Any(std::string&& value);
    // A string literal would otherwise silently become a Bool.
    Any(const char* value) = delete;
    Any(std::vector<Any>&& value);
    // A null pointer gives an Undefined value, so an Object value never holds null.
    Any(std::shared_ptr<Object>&& value);

    Any(const Any&) = default;
    Any(Any&&) = default;
    Any& operator=(const Any&) = default;
    Any& operator=(Any&&) = default;
    ~Any() = default;

    static Any fromString(std::string value);
    static Any fromArray(std::vector<Any> value);
    static Any fromObject(std::shared_ptr<Object> value);

    AnyType getType() const;
    bool isInt() const;
    bool isReal() const;
    bool isBool() const;
    bool isString() const;
    bool isObject() const;
    bool isArray() const;
    bool isUndefined() const;

    // Each throws std::runtime_error when the kind does not fit; asReal also takes an Int.
    double asReal() const;
    long asInt() const;
    bool asBool() const;
    std::string asString() const;
    const std::vector<Any>& asArray() const;
    std::shared_ptr<Object> asObject() const;
    // Whether the value is that very object, asked without a copy of the pointer.
    bool holdsObject(const Object* object) const;
    // The object held, without a copy of the pointer; null for any other kind.
    const Object* objectOrNull() const;

    static const char* typeToString(const AnyType& type);

    bool operator==(const Any& other) const;
    bool operator!=(const Any& other) const;

private:
    AnyType kind;
    std::variant<double, long, bool, std::string, std::vector<Any>, std::shared_ptr<Object>> payload;
};

std::ostream& operator<<(std::ostream& stream, const Any& value);

}  // namespace Korvo::Core
