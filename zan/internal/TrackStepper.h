#pragma once
// Runs a track inside its simulation's step: right before ODE's step every
// wheel guides the nodes that lie on it, as a belt's guide horns and a
// sprocket's teeth do. A node lies on a wheel while its centre line touches
// the wheel's pitch circle (the radius plus half the belt's thickness, give
// or take the thickness and the sag of a chord). At that point one row
// holds the node to the wheel along the axle (drawing it back onto the
// wheel's middle plane), and on a sprocket a second row holds the node's
// speed along the belt to the sprocket's, without bound: the sprocket
// drives the belt by engagement, not by friction. The rows live for one
// ODE step, and the simulation takes its steps in parts no longer than a
// belt stands (zanVehicle::Track::LONGEST_STEP).

#include "internal/ContactRows.h"
#include "internal/Regularization.h"
#include "zan/observer_ptr.h"
#include "zanSDK/StepHook.h"

#include <memory>
#include <vector>

namespace zanVehicle {
class Track;
class TrackNode;
class TrackWheel;
} // namespace zanVehicle
namespace zanSDK {
class Simulation;
}

namespace zan::Internal {

class TrackStepper : public zanSDK::StepHook {
public:
    TrackStepper(zanVehicle::Track* track, zanSDK::Simulation* simulation);

    // In the first step after the track joins, lets it make its hinges.
    void beforeCollide(const TimeStamp& time) override;
    void preIntegrate(const TimeStamp& time) override;
    void postIntegrate(const TimeStamp& time) override;
    // zanVehicle::Track::LONGEST_STEP.
    Real getLongestStep() const override;
    // Lets go of every row, before the track's bodies leave ODE.
    void release();

protected:
    ~TrackStepper() override;

private:
    // The rows between a wheel and a node that lies on it.
    void guide(const zanVehicle::TrackWheel& wheel, const zanVehicle::TrackNode& node, const Regularization& r);

    observer_ptr<zanVehicle::Track> track_;
    zanSDK::Simulation* simulation_;
    // Rows in use this step come first; the rest wait for later steps.
    std::vector<std::unique_ptr<ContactRows>> rows_;
    std::size_t used_ = 0;
};

} // namespace zan::Internal
