/*
 * Describes the type of an array through one element node, which may be a type, an array literal
 * or null. Naming and comparison go through getTypeOfArray, so an element that yields no type
 * falls back to the anonymous name and key. The emptyArray flag is kept apart from a null element,
 * because the two behave differently in isAssignableTo.
 */
#include "korvo.nodes/ArrayType.h"

#include "korvo.nodes/Array.h"
#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"

namespace Korvo {

namespace {
const char* const anonymousName = "<anonymous array - no type known>";
const char* const anonymousKey = "anon_array";
}  // namespace

ArrayType::ArrayType(CreateKey, NodePtr elementType, bool emptyArray)
    : Type(NodeType::ArrayType), elementType(std::move(elementType)), emptyArray(emptyArray) {}

ArrayType::~ArrayType() = default;

ArrayTypePtr ArrayType::create(NodePtr elementType) {
    return NodePool::make<ArrayType>(CreateKey(), std::move(elementType), false);
}

ArrayTypePtr ArrayType::empty() {
    return NodePool::make<ArrayType>(CreateKey(), nullptr, true);
}

ArrayTypePtr ArrayType::asArrayType() { return shared_from_this(); }

TypePtr ArrayType::asType() { return shared_from_this(); }

void ArrayType::accept(NodeVisitor& visitor) {
    visitor.visitArrayType(shared_from_this());
}

// The flag survives but the element does not: afterwards a declared array reports itself as
// anonymous and fits only an empty array type.
void ArrayType::unbind() {
    elementType.reset();
}

TypePtr ArrayType::getTypeOfArray() const {
    return elementType ? elementType->asType() : nullptr;
}

bool ArrayType::isAnonymousArray() const {
    return !elementType || elementType->isArray();
}

// Nested arrays recurse through the element, so an array of an array of T reads "T[][]".
std::string ArrayType::toString() const {
    const TypePtr element = getTypeOfArray();
    return element ? element->toString() + "[]" : anonymousName;
}

std::string ArrayType::toKey() const {
    const TypePtr element = getTypeOfArray();
    return element ? element->toKey() + "_arr" : anonymousKey;
}

// Compares element types, in the direction from this array to the target. The emptyArray test must
// precede the null check, since the type made by empty() has no element either.
bool ArrayType::isAssignableTo(const TypePtr& target) const {
    if (!target || !target->isArrayType()) {
        return false;
    }
    const auto* expected = static_cast<const ArrayType*>(target.get());
    if (emptyArray || expected->emptyArray) {
        return true;  // "[]" fits every array type, and every array fits "[]"
    }
    if (!elementType) {
        return false;
    }
    const TypePtr expectedElement = expected->getTypeOfArray();
    if (!expectedElement) {
        return false;
    }
    if (elementType->isType()) {
        const TypePtr element = elementType->asType();
        return element && element->isAssignableTo(expectedElement);
    }
    // An untyped literal fits if each item does, so one null or untyped item fails the whole
    // array, while a literal without items passes.
    if (elementType->isArray()) {
        for (const auto& item : static_cast<const Array*>(elementType.get())->getElements()) {
            const TypePtr itemType = item ? item->getType() : nullptr;
            if (!itemType || !itemType->isAssignableTo(expectedElement)) {
                return false;
            }
        }
        return true;
    }
    return false;
}

}  // namespace Korvo
