#pragma once
// A bracketed list of expressions.

#include "korvo.nodes/Expression.h"
#include "korvo.nodes/TokenPosition.h"

namespace Korvo {

class Array : public Expression, public std::enable_shared_from_this<Array> {
public:
    static ArrayPtr create(std::vector<ExprPtr> elements, const Token& open, const Token& close);
    Array(CreateKey, std::vector<ExprPtr> elements);

    ArrayPtr asArray() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~Array() override;

    const std::vector<ExprPtr>& getElements() const { return elements; }
    void appendToElements(ExprPtr element);

private:
    friend class Expression;

    TokenPosition open;   // the brackets, when they are the first and last tokens
    TokenPosition close;

    std::vector<ExprPtr> elements;
};

}  // namespace Korvo
