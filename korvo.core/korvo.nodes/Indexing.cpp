/*
 * Creates, visits, unbinds and destroys indexing nodes; unbind clears the receiver and the index
 * before the node's own type, and passes over a missing one.
 */
#include "korvo.nodes/Indexing.h"

#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Type.h"

namespace Korvo {

Indexing::Indexing(CreateKey, ExprPtr receiver, ExprPtr index)
    : Expression(NodeType::Indexing), receiver(std::move(receiver)), index(std::move(index)) {}

Indexing::~Indexing() {
    // Frees a long run such as a[0][1][2] in a loop instead of through nested destructors.
    releaseChain(receiver);
}

IndexingPtr Indexing::create(ExprPtr receiver, ExprPtr index) {
    return NodePool::make<Indexing>(CreateKey(), std::move(receiver), std::move(index));
}

IndexingPtr Indexing::asIndexing() { return shared_from_this(); }

void Indexing::accept(NodeVisitor& visitor) {
    visitor.visitIndexing(shared_from_this());
}

void Indexing::unbind() {
    if (receiver) {
        receiver->unbind();
    }
    if (index) {
        index->unbind();
    }
    Expression::unbind();
}

}  // namespace Korvo
