/*
 * Builds, reads, compares and prints values that keep a kind tag beside a variant payload. The
 * constructors set the two together, and the readers check the tag before they take the matching
 * alternative, so a tag that disagreed with the payload would surface as std::bad_variant_access.
 * Undefined has no alternative of its own and shares the object pointer's. Equality and printing
 * switch on the tag and recurse into the elements of arrays.
 */
#include "korvo.runtime/Any.h"

#include <stdexcept>

#include "korvo.runtime/Object.h"

namespace Korvo::Core {

Any::Any() : kind(AnyType::Undefined), payload(std::shared_ptr<Object>()) {}

Any::Any(double value) : kind(AnyType::Real), payload(value) {}

Any::Any(long value) : kind(AnyType::Int), payload(value) {}

Any::Any(bool value) : kind(AnyType::Bool), payload(value) {}

Any::Any(std::string&& value) : kind(AnyType::String), payload(std::move(value)) {}

Any::Any(std::vector<Any>&& value) : kind(AnyType::Array), payload(std::move(value)) {}

// The tag is declared before the payload and so is initialized first; the pointer is tested here
// before the move empties it.
Any::Any(std::shared_ptr<Object>&& value)
    : kind(value ? AnyType::Object : AnyType::Undefined), payload(std::move(value)) {}

// Taking the argument by value lets callers pass an lvalue or a literal, which the rvalue
// constructor does not accept directly.
Any Any::fromString(std::string value) { return Any(std::move(value)); }

Any Any::fromArray(std::vector<Any> value) { return Any(std::move(value)); }

Any Any::fromObject(std::shared_ptr<Object> value) { return Any(std::move(value)); }

AnyType Any::getType() const { return kind; }
bool Any::isInt() const { return kind == AnyType::Int; }
bool Any::isReal() const { return kind == AnyType::Real; }
bool Any::isBool() const { return kind == AnyType::Bool; }
bool Any::isString() const { return kind == AnyType::String; }
bool Any::isObject() const { return kind == AnyType::Object; }
bool Any::isArray() const { return kind == AnyType::Array; }
bool Any::isUndefined() const { return kind == AnyType::Undefined; }

double Any::asReal() const {
    if (kind == AnyType::Real) {
        return std::get<double>(payload);
    }
    // An Int 3 reads as 3.0. Where long has 64 bits, magnitudes above 2^53 may be rounded:
    // 9007199254740993 becomes 9007199254740992.
    if (kind == AnyType::Int) {
        return static_cast<double>(std::get<long>(payload));
    }
    throw std::runtime_error("Any does not represent a Real");
}

long Any::asInt() const {
    if (kind != AnyType::Int) {
        throw std::runtime_error("Any does not represent an Int");
    }
    return std::get<long>(payload);
}

bool Any::asBool() const {
    if (kind != AnyType::Bool) {
        throw std::runtime_error("Any does not represent a Bool");
    }
    return std::get<bool>(payload);
}

std::string Any::asString() const {
    if (kind != AnyType::String) {
        throw std::runtime_error("Any does not represent a String");
    }
    return std::get<std::string>(payload);
}

// Returns a reference into the payload, so it is valid only while this value lives and is not
// assigned to or moved from.
const std::vector<Any>& Any::asArray() const {
    if (kind != AnyType::Array) {
        throw std::runtime_error("Any does not represent an Array");
    }
    return std::get<std::vector<Any>>(payload);
}

std::shared_ptr<Object> Any::asObject() const {
    if (kind != AnyType::Object) {
        throw std::runtime_error("Any does not represent an Object");
    }
    return std::get<std::shared_ptr<Object>>(payload);
}

bool Any::holdsObject(const Object* object) const {
    return kind == AnyType::Object && std::get<std::shared_ptr<Object>>(payload).get() == object;
}

const Object* Any::objectOrNull() const {
    return kind == AnyType::Object ? std::get<std::shared_ptr<Object>>(payload).get() : nullptr;
}

const char* Any::typeToString(const AnyType& type) {
    switch (type) {
        case AnyType::Int: return "Int";
        case AnyType::Real: return "Real";
        case AnyType::Bool: return "Bool";
        case AnyType::String: return "String";
        case AnyType::Object: return "Object";
        case AnyType::Array: return "Array";
        case AnyType::Undefined: return "Undefined";
    }
    // Reached only by a number cast to AnyType that matches no enumerator, such as 7.
    throw std::runtime_error("typeToString called with unknown value " +
                             std::to_string(static_cast<int>(type)));
}

bool Any::operator==(const Any& other) const {
    // Besides saving work, this makes a Real NaN equal to itself, while two separate NaN values
    // compare unequal.
    if (this == &other) {
        return true;
    }
    // No numeric conversion takes place: Int 1 and Real 1.0 are unequal, although asReal gives 1.0
    // for both.
    if (kind != other.kind) {
        return false;
    }
    switch (kind) {
        case AnyType::Int: return std::get<long>(payload) == std::get<long>(other.payload);
        case AnyType::Real: return std::get<double>(payload) == std::get<double>(other.payload);
        case AnyType::Bool: return std::get<bool>(payload) == std::get<bool>(other.payload);
        case AnyType::String:
            return std::get<std::string>(payload) == std::get<std::string>(other.payload);
        case AnyType::Object:
            // Compares identity: two distinct objects with the same members are unequal.
            return std::get<std::shared_ptr<Object>>(payload) ==
                   std::get<std::shared_ptr<Object>>(other.payload);
        case AnyType::Array: {
            const auto& mine = std::get<std::vector<Any>>(payload);
            const auto& theirs = std::get<std::vector<Any>>(other.payload);
            // Equal sizes keep the index below valid for both arrays; two empty arrays skip the
            // loop and are equal.
            if (mine.size() != theirs.size()) {
                return false;
            }
            for (size_t i = 0; i < mine.size(); ++i) {
                if (mine[i] != theirs[i]) {
                    return false;
                }
            }
            return true;
        }
        case AnyType::Undefined: return true;
    }
    return false;
}

bool Any::operator!=(const Any& other) const { return !(*this == other); }

std::ostream& operator<<(std::ostream& stream, const Any& value) {
    switch (value.getType()) {
        case AnyType::Int: return stream << value.asInt();
        // The stream's own formatting applies, so by default Real 1.0 prints as 1, just like Int
        // 1.
        case AnyType::Real: return stream << value.asReal();
        case AnyType::Bool: return stream << (value.asBool() ? "true" : "false");
        // Strings are written without quotes or escapes, so an array holding the one string "a, b"
        // prints like an array of two.
        case AnyType::String: return stream << value.asString();
        // Prints the address and not the members, so an object that leads back to itself cannot
        // cause endless recursion.
        case AnyType::Object: return stream << static_cast<const void*>(value.asObject().get());
        case AnyType::Array: {
            stream << "[";
            bool first = true;
            for (const auto& element : value.asArray()) {
                if (!first) {
                    stream << ", ";
                }
                first = false;
                stream << element;
            }
            return stream << "]";
        }
        case AnyType::Undefined: break;
    }
    return stream << "Undefined";
}

}  // namespace Korvo::Core
