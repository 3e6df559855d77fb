/*
 * Stores the single force a connector reports after each step; rows other than 0 read as zero.
 */
#include "zanPowerLine/ConnectorConstraint.h"

namespace zanPowerLine {

ConnectorConstraint::ConnectorConstraint(const zan::Name& name) : zan::ElementaryConstraint(name, 1) {}

ConnectorConstraint::~ConnectorConstraint() = default;

zan::Real ConnectorConstraint::getCurrentForce(std::size_t row) const {
    return row == 0 ? currentForce_ : 0;
}

} // namespace zanPowerLine
