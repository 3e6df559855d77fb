#pragma once
// A bracketed list of expressions.

#include "korvo.nodes/Expression.h"

namespace Korvo {

class Array : public Expression, public std::enable_shared_from_this<Array> {
public:
    static ArrayPtr create(const std::vector<ExprPtr>& elements, const Token& open, const Token& close);

    ArrayPtr asArray() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~Array() override;

    const std::vector<ExprPtr>& getElements() const { return elements; }
    void appendToElements(ExprPtr element);

private:
    explicit Array(const std::vector<ExprPtr>& elements);

    std::vector<ExprPtr> elements;
};

}  // namespace Korvo
