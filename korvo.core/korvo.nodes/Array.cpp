/*
 * Builds the bracketed list node and hands visiting and unbinding on through it. The bracket
 * tokens are set right after construction, as the constructor takes the elements alone.
 */
#include "korvo.nodes/Array.h"

#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Type.h"

namespace Korvo {

Array::Array(CreateKey, std::vector<ExprPtr> elements) : Expression(NodeType::Array), elements(std::move(elements)) {}

Array::~Array() = default;

ArrayPtr Array::create(std::vector<ExprPtr> elements, const Token& open, const Token& close) {
    auto node = NodePool::make<Array>(CreateKey(), std::move(elements));
    node->setFirstToken(open);
    node->setLastToken(close);
    return node;
}

ArrayPtr Array::asArray() { return shared_from_this(); }

void Array::accept(NodeVisitor& visitor) {
    visitor.visitArray(shared_from_this());
}

void Array::appendToElements(ExprPtr element) {
    elements.push_back(std::move(element));
}

// A slot in the list may be null, so each one is tested before the call. The base part is unbound
// last.
void Array::unbind() {
    for (const auto& element : elements) {
        if (element) {
            element->unbind();
        }
    }
    Expression::unbind();
}

}  // namespace Korvo
