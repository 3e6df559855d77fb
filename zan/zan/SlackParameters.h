#pragma once
// The slack of a joint with free play: distances along the attachment's axes
// (x, y and z, or x and y) and an angle about all axes. Stored only.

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

private:
    Distances distances_;
    Real angle_ = 0;
};

} // namespace zan
