#pragma once
// How contact friction is bounded. Every model here bounds the friction of
// a contact point by its coefficient times the normal force, along the two
// friction directions; the solve type is stored for callers that read it.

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
