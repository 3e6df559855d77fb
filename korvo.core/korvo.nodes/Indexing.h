#pragma once
// An expression and a bracketed index.

#include "korvo.nodes/Expression.h"

namespace Korvo {

class Indexing : public Expression, public std::enable_shared_from_this<Indexing> {
public:
    static IndexingPtr create(ExprPtr receiver, ExprPtr index);

    IndexingPtr asIndexing() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~Indexing() override;

    ExprPtr getReceiver() const { return receiver; }
    ExprPtr getIndex() const { return index; }

private:
    Indexing(ExprPtr&& receiver, ExprPtr&& index);

    ExprPtr receiver;
    ExprPtr index;
};

}  // namespace Korvo
