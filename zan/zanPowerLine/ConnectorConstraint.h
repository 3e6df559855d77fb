#pragma once
// The constraint of a connector: its enable switch turns the connector's
// coupling on and off, its force range bounds the force of each of the
// connector's equations, and its current force is what the connector passed
// on in the last step.

#include "zan/ElementaryConstraint.h"

namespace zanPowerLine {

class ConnectorConstraint : public zan::ElementaryConstraint {
public:
    explicit ConnectorConstraint(const zan::Name& name = zan::Name());

    zan::Real getCurrentForce(std::size_t row = 0) const override;
    // Engine use, after each step.
    void setCurrentForce(zan::Real force) { currentForce_ = force; }

protected:
    ~ConnectorConstraint() override;

private:
    zan::Real currentForce_ = 0;
};

} // namespace zanPowerLine
