/*
 * Folds the segments from left to right, so the last segment ends up as the root: a.b.c is built
 * as (a.b).c.
 */
#include "korvo.nodes/NodeBuilder.h"

#include "korvo.nodes/Constant.h"
#include "korvo.nodes/MemberAccess.h"

namespace Korvo {

ExprPtr NodeBuilder::reference(const std::vector<Token>& segments) {
    if (segments.empty()) {
        return nullptr;
    }
    ExprPtr expression = Constant::create(segments.front());
    for (size_t i = 1; i < segments.size(); ++i) {
        expression = MemberAccess::create(std::move(expression), segments[i]);
    }
    return expression;
}

}  // namespace Korvo
