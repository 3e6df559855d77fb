#include "korvo.analysis/ConstModelAssignments.h"

#include "korvo.analysis/PathNode.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.error/Error.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/Type.h"

namespace Korvo {

namespace {

bool isConstModelSymbol(const PathNode& element) {
    if (!element.isSymbol())
        return false;
    auto type = element.getType();
    return type && type->isModelDeclaration() && static_cast<const ModelDeclaration&>(*type).isConst();
}

}  // namespace

void ConstModelAssignments::check(const TopologicalPath& path) {
    const std::size_t n = path.length();
    if (n < 3)
        return;
    std::size_t count = 0;
    // The elements before `kept` are the previous path's as well.
    std::size_t kept = 1;
    pending.clear();
    path.visitBackward([&](const PathNode& element, std::size_t position) {
        if (position + 1 == n)
            return true;
        if (position == 0)
            return false;
        if (position < previous.size() && previous[position].element == &element) {
            count = previous[position].count;
            kept = position + 1;
            return false;
        }
        pending.push_back(&element);
        return true;
    });
    // Position 0, the root, is not examined; its entry only holds the place.
    previous.resize(kept, Counted{nullptr, 0});
    for (auto element = pending.rbegin(); element != pending.rend(); ++element) {
        count += isConstModelSymbol(**element) ? 1 : 0;
        previous.push_back({*element, count});
    }
    if (count == 0)
        return;
    const auto& last = path.last();
    const Token token = last.getNameToken();
    for (std::size_t k = 0; k < count; ++k)
        reporter.reportError(
            Error::create(SemanticError::ConstModelAssignment, token.line, token.column, last.getSourceId()));
}

}  // namespace Korvo
