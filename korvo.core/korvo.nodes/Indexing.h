#pragma once
// An expression and a bracketed index.

#include "korvo.nodes/Expression.h"
#include "korvo.nodes/TokenPosition.h"

namespace Korvo {

class Indexing : public Expression, public std::enable_shared_from_this<Indexing> {
public:
    static IndexingPtr create(ExprPtr receiver, ExprPtr index);
    Indexing(CreateKey, ExprPtr receiver, ExprPtr index);

    IndexingPtr asIndexing() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~Indexing() override;

    ExprPtr getReceiver() const { return receiver; }
    ExprPtr getIndex() const { return index; }
    const ExprPtr& receiverRef() const { return receiver; }
    const ExprPtr& indexRef() const { return index; }

private:
    friend class Expression;

    TokenPosition close;  // the closing bracket, when it is the last token
    ExprPtr receiver;
    ExprPtr index;
};

}  // namespace Korvo
