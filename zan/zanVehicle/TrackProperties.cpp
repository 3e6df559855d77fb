/*
 * Stores the hinge settings and, after each change, has the attached track pass them on to its
 * hinges.
 */
#include "zanVehicle/TrackProperties.h"

#include "zanVehicle/Track.h"

namespace zanVehicle {

TrackProperties::TrackProperties() = default;

TrackProperties::~TrackProperties() = default;

void TrackProperties::setEnableHingeRange(bool enable) {
    // Stored before the call below, because the track takes its hinge values from these
    // properties.
    hingeRangeEnabled_ = enable;
    hingesChanged();
}

void TrackProperties::setHingeRangeRange(zan::Real lower, zan::Real upper) {
    hingeRange_ = zan::RangeReal(lower, upper);
    hingesChanged();
}

void TrackProperties::setHingeCompliance(zan::Real compliance) {
    hingeCompliance_ = compliance;
    hingesChanged();
}

void TrackProperties::setHingeDamping(zan::Real relaxationTime) {
    hingeDamping_ = relaxationTime;
    hingesChanged();
}

void TrackProperties::hingesChanged() {
    // With no track set, the value is only stored.
    if (track_) track_->applyHingeProperties();
}

} // namespace zanVehicle
