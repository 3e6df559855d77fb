#pragma once
// A drive-train shaft: a rotational unit whose input side (0) is the end at
// its input connector.

#include "zanPowerLine/RotationalUnit.h"

namespace zanDriveTrain {

class Shaft : public zanPowerLine::RotationalUnit {
public:
    Shaft();

protected:
    ~Shaft() override;
};

using ShaftRef = zan::ref_ptr<Shaft>;

} // namespace zanDriveTrain
