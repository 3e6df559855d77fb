/*
 * Holds two kinds of values. The hinge setters defined out of line end in hingesChanged(), which
 * makes the track given to setTrack() update its hinges at once; the inline setters only store
 * their value for the matching getter. The track owns these properties by a counted reference,
 * while they only observe the track.
 */
#pragma once
// How a track's nodes are held together and meet its wheels. The hinges
// between nodes take the hinge compliance and damping (relaxation time) and,
// when enabled, the hinge range; the other values are kept for readers.

#include "zan/DynamicsSystem.h"
#include "zan/Math.h"
#include "zan/Range.h"
#include "zan/Referenced.h"
#include "zan/observer_ptr.h"

#include <cstdint>

namespace zanVehicle {

// Declared rather than included, since Track.h itself includes this header; the source file
// includes Track.h to make the call.
class Track;

class TrackProperties : public zan::Referenced {
public:
    TrackProperties();

    void setTransformNodesToWheelsOverlap(zan::Real overlap) { overlap_ = overlap; }
    zan::Real getTransformNodesToWheelsOverlap() const { return overlap_; }
    void setEnableOnInitializeMergeNodesToWheels(bool enable) { mergeOnInitialize_ = enable; }
    bool getEnableOnInitializeMergeNodesToWheels() const { return mergeOnInitialize_; }
    void setEnableOnInitializeTransformNodesToWheels(bool enable) { transformOnInitialize_ = enable; }
    bool getEnableOnInitializeTransformNodesToWheels() const { return transformOnInitialize_; }
    // Switching the range off leaves its bounds stored, so switching it on again brings back the
    // last ones set.
    void setEnableHingeRange(bool enable);
    bool getEnableHingeRange() const { return hingeRangeEnabled_; }
    // The bounds may be set while the range is disabled; they are kept, and enabling it later
    // needs no second call.
    void setHingeRangeRange(zan::Real lower, zan::Real upper);
    const zan::RangeReal& getHingeRangeRange() const { return hingeRange_; }
    void setHingeCompliance(zan::Real compliance);
    zan::Real getHingeCompliance() const { return hingeCompliance_; }
    void setHingeDamping(zan::Real relaxationTime);
    zan::Real getHingeDamping() const { return hingeDamping_; }
    void setStabilizingHingeFrictionParameter(zan::Real parameter) { stabilizingFriction_ = parameter; }
    zan::Real getStabilizingHingeFrictionParameter() const { return stabilizingFriction_; }
    void setMinStabilizingHingeNormalForce(zan::Real force) { minStabilizingNormalForce_ = force; }
    zan::Real getMinStabilizingHingeNormalForce() const { return minStabilizingNormalForce_; }
    void setNodesToWheelsMergeThreshold(zan::Real threshold) { mergeThreshold_ = threshold; }
    zan::Real getNodesToWheelsMergeThreshold() const { return mergeThreshold_; }
    void setNodesToWheelsSplitThreshold(zan::Real threshold) { splitThreshold_ = threshold; }
    zan::Real getNodesToWheelsSplitThreshold() const { return splitThreshold_; }
    void setNumNodesIncludedInAverageDirection(std::uint64_t count) { nodesInAverageDirection_ = count; }
    std::uint64_t getNumNodesIncludedInAverageDirection() const { return nodesInAverageDirection_; }

    // Engine use: the track whose hinges follow these values.
    void setTrack(Track* track) { track_ = track; }

protected:
    ~TrackProperties() override;

private:
    // Called by each setter whose value reaches the hinges, after storing it. A new setter of that
    // kind must call it too, or existing hinges keep their old value until something else applies
    // the properties.
    void hingesChanged();

    zan::Real overlap_ = 0;
    bool mergeOnInitialize_ = false;
    bool transformOnInitialize_ = false;
    bool hingeRangeEnabled_ = false;
    // Counts only while hingeRangeEnabled_ is true.
    zan::RangeReal hingeRange_;
    zan::Real hingeCompliance_ = zan::DynamicsSystem::DEFAULT_COMPLIANCE;
    zan::Real hingeDamping_ = zan::DynamicsSystem::DEFAULT_RELAXATION_TIME;
    zan::Real stabilizingFriction_ = 0;
    zan::Real minStabilizingNormalForce_ = 0;
    zan::Real mergeThreshold_ = 0;
    zan::Real splitThreshold_ = 0;
    std::uint64_t nodesInAverageDirection_ = 3;
    // Not a counted reference: the track already holds one to these properties, and one back would
    // form a cycle that keeps both alive.
    zan::observer_ptr<Track> track_;
};

using TrackPropertiesRef = zan::ref_ptr<TrackProperties>;

} // namespace zanVehicle
