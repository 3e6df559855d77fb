#pragma once
// How contact friction is bounded by the coefficients times the normal
// force: a box bounds each of the two friction directions, a cone the
// friction force in every direction. The solve type is stored for callers
// that read it.

#include "zan/Referenced.h"
#include "zan/ref_ptr.h"

namespace zan {

class FrictionModel : public Referenced {
public:
    enum SolveType { NOT_DEFINED = 0, DIRECT = 1, ITERATIVE = 2, SPLIT = 3, DIRECT_AND_ITERATIVE = 4 };

    void setSolveType(SolveType type) { solveType_ = type; }
    SolveType getSolveType() const { return solveType_; }

protected:
    explicit FrictionModel(SolveType type);
    ~FrictionModel() override;

private:
    SolveType solveType_;
};

using FrictionModelRef = ref_ptr<FrictionModel>;

} // namespace zan
