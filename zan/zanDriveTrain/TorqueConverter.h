#pragma once
// A fluid coupling from a pump unit (side 0) to a turbine unit (side 1).
// With the velocity ratio v = turbine rate / pump rate, the pump is loaded
// by -f(v) * w * |w| for its rate w, where f is the geometry factor table,
// and the turbine is driven by e(v) times that torque's size, where e is the
// efficiency (torque multiplier) table. Tables are read by linear
// interpolation in the velocity ratio and held at their end values; without
// points the geometry factor is 0 and the efficiency 1.

#include "zan/LookupTable.h"
#include "zanPowerLine/Connector.h"

namespace zanDriveTrain {

class TorqueConverter : public zanPowerLine::Connector {
public:
    using Table = zan::Internal::LookupTable::Points;

    TorqueConverter();

    void clearEfficiencyTable() { efficiency_.clear(); }
    void clearGeometryFactorTable() { geometryFactor_.clear(); }
    // Points that are not finite numbers are refused and logged.
    bool insertEfficiencyLookupValue(zan::Real velocityRatio, zan::Real efficiency);
    bool insertGeometryFactorLookupValue(zan::Real velocityRatio, zan::Real geometryFactor);
    // The points in the order inserted.
    const Table& getEfficiencyTable() const { return efficiency_.getPoints(); }
    const Table& getGeometryFactorTable() const { return geometryFactor_.getPoints(); }

    // The torques on the pump and on the turbine in the last step.
    zan::Real getPumpTorque() const { return pumpTorque_; }
    zan::Real getTurbineTorque() const { return turbineTorque_; }

    std::size_t getCapacity(zanPowerLine::Side side) const override;
    void readBack(const zan::Internal::PowerLineRows& rows) override;

protected:
    ~TorqueConverter() override;
    std::size_t addCouplingRows(zan::Internal::PowerLineRows& rows, zan::Real h) override;

private:
    bool insert(zan::Internal::LookupTable& table, zan::Real velocityRatio, zan::Real value, const char* what);

    zan::Internal::LookupTable efficiency_;
    zan::Internal::LookupTable geometryFactor_;
    zan::Real pendingPump_ = 0;
    zan::Real pendingTurbine_ = 0;
    zan::Real pumpTorque_ = 0;
    zan::Real turbineTorque_ = 0;
};

using TorqueConverterRef = zan::ref_ptr<TorqueConverter>;

} // namespace zanDriveTrain
