#pragma once
// One free degree of freedom of a constraint, measured between its two
// attachments along (translational) or about (rotational) the z axis of the
// second attachment: the first attachment's position, or its turn, relative
// to the second. Rotational values count whole turns, without wrapping, as
// long as the constraint steps; a turn of more than half a revolution in
// one step is counted whole, from the rate the step ended with.

#include "zan/Math.h"
#include "zan/Referenced.h"
#include "zan/ref_ptr.h"

namespace zan {

class AttachmentPair;

class Angle : public Referenced {
public:
    enum Type { TRANSLATIONAL = 0, ROTATIONAL = 1 };

    Angle(Type type, const AttachmentPair* pair);

    Type getType() const { return type_; }
    bool isRotational() const { return type_ == ROTATIONAL; }
    // The value as of the last update; update() measures it anew,
    // `elapsed` seconds after the last update (0 when nothing moved since).
    Real getValue() const { return value_; }
    void update(Real elapsed = 0);
    // Rate of change, from the bodies' current velocities.
    Real getRate() const;

protected:
    ~Angle() override;

private:
    Real measure() const;

    Type type_;
    const AttachmentPair* pair_;
    Real value_ = 0;
    Real lastMeasured_ = 0;
    bool measured_ = false;
};

using AngleRef = ref_ptr<Angle>;

} // namespace zan
