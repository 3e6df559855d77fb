#pragma once
// The built-in types Real, Int, Bool and String.

#include <string>
#include <vector>

#include "korvo.nodes/Type.h"

namespace Korvo {

enum class PrimitiveTypeType : std::int32_t {
    Real = 0,
    Int = 1,
    Bool = 2,
    String = 3,
};

class PrimitiveType : public Type, public std::enable_shared_from_this<PrimitiveType> {
public:
    static PrimitiveTypePtr create(PrimitiveTypeType typeType);
    PrimitiveType(CreateKey, PrimitiveTypeType typeType);

    PrimitiveTypePtr asPrimitiveType() override;
    TypePtr asType() override;
    void accept(NodeVisitor& visitor) override;
    ~PrimitiveType() override;

    std::string toString() const override;
    std::string toKey() const override;
    // Same kind, or Int where Real is expected.
    bool isAssignableTo(const TypePtr& target) const override;

    PrimitiveTypeType getTypeType() const { return typeType; }

    // "Real", "Int", "Bool" and "String": names that stand for these types
    // wherever a type is named.
    static const std::vector<std::string>& typeNames();

private:
    PrimitiveTypeType typeType;
};

}  // namespace Korvo
