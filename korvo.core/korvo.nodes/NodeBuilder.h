#pragma once
// Builds expressions for code that makes syntax trees without source text.

#include "korvo.nodes/NodePtrs.h"
#include "korvo.nodes/Token.h"

#include <vector>

namespace Korvo {

class NodeBuilder {
public:
    // a.b.c as nested member accesses on the constant a; empty for no segments.
    static ExprPtr reference(const std::vector<Token>& segments);
};

}  // namespace Korvo
