#pragma once
// The slack of a joint with free play: distances along the second
// attachment's axes (x, y and z, or x and y) and an angle about all axes,
// each free either way before the row holds.

#include "zan/Math.h"

namespace zan {

template <typename Distances>
class SlackParameters {
public:
    void setSlackParameters(const Distances& distances, Real angle) {
        distances_ = distances;
        angle_ = angle;
    }
    const Distances& getSlackDistances() const { return distances_; }
    Real getSlackAngle() const { return angle_; }

protected:
    // A row's free play: the angle about any axis, the distance along its own.
    Real slackAlong(bool rotational, int axis) const { return rotational ? angle_ : distances_[axis]; }

private:
    Distances distances_;
    Real angle_ = 0;
};

} // namespace zan
