#pragma once
// An array type: declared (element is a type), anonymous (element is an array
// literal) or empty (the type of "[]").

#include "korvo.nodes/Type.h"

namespace Korvo {

class ArrayType : public Type, public std::enable_shared_from_this<ArrayType> {
public:
    static ArrayTypePtr create(NodePtr elementType);
    static ArrayTypePtr empty();
    ArrayType(CreateKey, NodePtr elementType, bool emptyArray);

    ArrayTypePtr asArrayType() override;
    TypePtr asType() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~ArrayType() override;

    std::string toString() const override;
    std::string toKey() const override;
    bool isAssignableTo(const TypePtr& target) const override;

    // The element as a type; null when there is none or it is an array literal.
    TypePtr getTypeOfArray() const;
    bool isAnonymousArray() const;
    bool isEmpty() const { return emptyArray; }

private:
    NodePtr elementType;
    bool emptyArray;
};

}  // namespace Korvo
