#pragma once
// Base of the nodes that name a type: display name, key and assignability.

#include "korvo.nodes/Node.h"

namespace Korvo {

class Type : public Node {
public:
    void accept(NodeVisitor& visitor) override = 0;
    ~Type() override;

    // Display name, such as Real, Math.Vec3 or Real[].
    virtual std::string toString() const = 0;
    // Key, such as Real, Math_Vec3 or Real_arr.
    virtual std::string toKey() const = 0;
    // Whether a value of this type may be used where the target is expected.
    virtual bool isAssignableTo(const TypePtr& target) const = 0;

protected:
    explicit Type(NodeType type) : Node(type) {}
};

}  // namespace Korvo
