/*
 * Builds the record of an assignment cycle, which carries two strings, the model name and the
 * cyclic nodes, beside the position held by Error.
 */
#include "korvo.error/CycleFoundError.h"

#include "korvo.error/ErrorVisitor.h"

namespace Korvo {

CycleFoundError::CycleFoundError(unsigned long line, unsigned long column, const std::string& sourceId,
                                 const std::string& modelName, const std::string& cyclicNodes)
    : Error(SemanticError::CycleFound, line, column, sourceId), modelName(modelName), cyclicNodes(cyclicNodes) {}

CycleFoundError::~CycleFoundError() = default;

std::shared_ptr<Error> CycleFoundError::create(unsigned long line, unsigned long column, const std::string& sourceId,
                                               const std::string& modelName, const std::string& cyclicNodes) {
    return std::make_shared<CycleFoundError>(line, column, sourceId, modelName, cyclicNodes);
}

// Without this override the record would reach visitError, which words it without the model name
// and nodes.
std::string CycleFoundError::accept(ErrorVisitor& visitor) const {
    return visitor.visitCycleFoundError(*this);
}

}  // namespace Korvo
