#pragma once
// What a robot description holds that the import does not read, so that its
// one warning can name it: the collision elements of a link after its first,
// joint damping and friction, mimic joints.

#include <string>

namespace urdf {
class ModelInterface;
}

namespace Korvo::Plugins::Urdf {

class UrdfLeftOut {
public:
    // Each left-out element by link and joint name, joined by "; "; empty
    // when nothing is left out. Visual elements, which every robot has and
    // no simulation reads, are not named; the world link's own elements are
    // warned of where it is taken for the world.
    static std::string describe(const urdf::ModelInterface& model, const std::string& worldLink);
};

}  // namespace Korvo::Plugins::Urdf
