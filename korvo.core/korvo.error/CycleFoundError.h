/*
 * Declares a record that derives from Error directly, since its two details do not fit the single
 * parameter of StringParameterError. The strings are copied in at construction and have no
 * setters; a visitor reads them through the getters, which return copies.
 */
#pragma once
// A dependency cycle among the assignments of a model (always code 20008).

#include "korvo.error/Error.h"

namespace Korvo {

class CycleFoundError : public Error {
public:
    CycleFoundError(unsigned long line, unsigned long column, const std::string& sourceId,
                    const std::string& modelName, const std::string& cyclicNodes);
    ~CycleFoundError() override;

    static std::shared_ptr<Error> create(unsigned long line, unsigned long column, const std::string& sourceId,
                                         const std::string& modelName, const std::string& cyclicNodes);

    std::string accept(ErrorVisitor& visitor) const override;

    std::string getModelName() const { return modelName; }
    std::string getCyclicNodesAsString() const { return cyclicNodes; }

private:
    std::string modelName;
    std::string cyclicNodes;
};

}  // namespace Korvo
