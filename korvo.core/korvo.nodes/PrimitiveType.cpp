/*
 * Represents a built-in type by its kind alone, and derives its name, key and assignability from
 * that kind. The names come from one switch, which toString, toKey and typeNames share, so they
 * cannot drift apart.
 */
#include "korvo.nodes/PrimitiveType.h"

#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"

namespace Korvo {

PrimitiveType::PrimitiveType(CreateKey, PrimitiveTypeType typeType) : Type(NodeType::PrimitiveType), typeType(typeType) {}

PrimitiveType::~PrimitiveType() = default;

PrimitiveTypePtr PrimitiveType::create(PrimitiveTypeType typeType) {
    return NodePool::make<PrimitiveType>(CreateKey(), typeType);
}

PrimitiveTypePtr PrimitiveType::asPrimitiveType() { return shared_from_this(); }

TypePtr PrimitiveType::asType() { return shared_from_this(); }

void PrimitiveType::accept(NodeVisitor& visitor) {
    visitor.visitPrimitiveType(shared_from_this());
}

namespace {

const char* nameOf(PrimitiveTypeType typeType) {
    switch (typeType) {
        case PrimitiveTypeType::Real: return "Real";
        case PrimitiveTypeType::Int: return "Int";
        case PrimitiveTypeType::Bool: return "Bool";
        case PrimitiveTypeType::String: return "String";
    }
    // Reached only by a value outside the enum. With no default label above, a compiler can warn
    // when a new kind lacks a case.
    return "<Unknown primitive type>";
}

}  // namespace

std::string PrimitiveType::toString() const {
    return nameOf(typeType);
}

const std::vector<std::string>& PrimitiveType::typeNames() {
    // Built once, on the first call, and shared by later callers. The kinds are listed by hand, so
    // a new one must be added here as well as in nameOf.
    static const std::vector<std::string> names = {nameOf(PrimitiveTypeType::Real), nameOf(PrimitiveTypeType::Int),
                                                   nameOf(PrimitiveTypeType::Bool), nameOf(PrimitiveTypeType::String)};
    return names;
}

std::string PrimitiveType::toKey() const {
    return toString();
}

bool PrimitiveType::isAssignableTo(const TypePtr& target) const {
    // A null target or one of another sort of type is refused, and this check must come before the
    // cast below.
    if (!target || !target->isPrimitiveType()) {
        return false;
    }
    const PrimitiveTypeType expected = static_cast<const PrimitiveType*>(target.get())->typeType;
    if (expected == typeType) {
        return true;
    }
    // The widening goes one way: Int to Real is accepted, Real to Int is not.
    return typeType == PrimitiveTypeType::Int && expected == PrimitiveTypeType::Real;
}

}  // namespace Korvo
