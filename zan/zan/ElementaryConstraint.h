#pragma once
// A group of constraint rows. Each row has a compliance (inverse stiffness),
// a damping (relaxation time in seconds) and a force range. A constraint's
// own rows and its controllers (motor, range, lock, friction) are
// elementary constraints; each can be switched on and off and named.

#include "zan/DynamicsSystem.h"
#include "zan/Math.h"
#include "zan/Name.h"
#include "zan/Range.h"
#include "zan/Referenced.h"
#include "zan/Vector.h"
#include "zan/ref_ptr.h"

namespace zan {

class ElementaryConstraint : public Referenced {
public:
    ElementaryConstraint(const Name& name, std::size_t numRows, bool enabled = true);

    void setName(const Name& name) { name_ = name; }
    const Name& getName() const { return name_; }
    virtual void setEnable(bool enable) { enabled_ = enable; }
    virtual bool getEnable() const { return enabled_; }
    bool isEnabled() const { return getEnable(); }

    std::size_t getNumRows() const { return rows_.size(); }
    // A row past the last is ignored by the setters and reads as 0 (an
    // unbounded range for the force range).
    void setCompliance(Real compliance);
    void setCompliance(Real compliance, std::size_t row);
    Real getCompliance(std::size_t row = 0) const;
    void setDamping(Real relaxationTime);
    void setDamping(Real relaxationTime, std::size_t row);
    Real getDamping(std::size_t row = 0) const;
    void setForceRange(const RangeReal& range, std::size_t row = 0);
    void setForceRange(Real lower, Real upper, std::size_t row = 0) { setForceRange(RangeReal(lower, upper), row); }
    RangeReal getForceRange(std::size_t row = 0) const;

    // The force or torque the row applied in the last step; 0 where the
    // engine does not measure it.
    virtual Real getCurrentForce(std::size_t row = 0) const;

protected:
    ~ElementaryConstraint() override;

private:
    struct Row {
        Real compliance = DynamicsSystem::DEFAULT_COMPLIANCE;
        Real damping = DynamicsSystem::DEFAULT_RELAXATION_TIME;
        RangeReal forceRange;
    };

    template <typename Value>
    void setRows(Value Row::*field, const Value& value);
    template <typename Value>
    void setRow(Value Row::*field, const Value& value, std::size_t row);
    template <typename Value>
    Value getRow(Value Row::*field, std::size_t row, const Value& otherwise) const;

    Name name_;
    bool enabled_;
    Vector<Row> rows_;
};

using ElementaryConstraintRef = ref_ptr<ElementaryConstraint>;

} // namespace zan
