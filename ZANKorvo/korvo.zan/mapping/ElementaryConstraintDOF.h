#pragma once
// One row of a joint: the elementary constraint that holds it (one
// reference kept) and the row within that constraint.

#include <cstddef>
#include <optional>

#include "zan/Constraint.h"
#include "zan/ElementaryConstraint.h"

namespace KorvoZan::Internal {

struct ElementaryConstraintDOF {
    zan::ElementaryConstraintRef constraint;
    std::size_t row = 0;

    // Joint rows count from 0 across the joint's elementary constraints, in
    // index order; no value for a row past the last.
    static std::optional<ElementaryConstraintDOF> find(const zan::Constraint& joint, std::size_t jointRow) {
        for (std::size_t i = 0; i < joint.getNumElementaryConstraints(); ++i) {
            zan::ElementaryConstraint* constraint = joint.getElementaryConstraint(i);
            if (!constraint) {
                continue;
            }
            if (jointRow < constraint->getNumRows()) {
                return ElementaryConstraintDOF{constraint, jointRow};
            }
            jointRow -= constraint->getNumRows();
        }
        return std::nullopt;
    }
};

}  // namespace KorvoZan::Internal
