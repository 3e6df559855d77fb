#pragma once
// Writes a simulation's materials, contact materials and disabled group
// pairs, and an assembly's content, as a scene file's JSON, in the form the
// scene reader reads back. Bodies and geometries are referred to by name, so
// the ones that constraints, observer frames and friction models name must
// have unique names. Triangle meshes are written with their vertices and
// indices; an infinite value as the text "inf" or "-inf". Shapes of a kind
// the format has no word for (height fields) are left out with a warning.

#include <nlohmann/json.hpp>

#include "zan/Constraint.h"
#include "zan/ContactMaterial.h"
#include "zan/Material.h"
#include "zan/ObserverFrame.h"
#include "zan/RigidBody.h"
#include "zanSDK/Assembly.h"

namespace zanSDK {
class Simulation;
}

namespace zanIO {

class SceneWriter {
public:
    // Either may be null; it then contributes nothing.
    nlohmann::json write(const zanSDK::Simulation* simulation, const zanSDK::Assembly* assembly) const;

private:
    nlohmann::json writeAssembly(const zanSDK::Assembly& assembly) const;
    nlohmann::json writeBody(const zan::RigidBody& body) const;
    nlohmann::json writeGeometry(const zanCollide::Geometry& geometry) const;
    nlohmann::json writeShape(const zanCollide::Shape& shape) const;
    nlohmann::json writeConstraint(const zan::Constraint& constraint) const;
    nlohmann::json writeControllers(const zan::Constraint& constraint) const;
    nlohmann::json writeObserverFrame(const zan::ObserverFrame& frame) const;
    nlohmann::json writeMaterial(const zan::Material& material) const;
    nlohmann::json writeContactMaterial(const zan::ContactMaterial& contact, const zanSDK::Assembly* assembly) const;
};

} // namespace zanIO
