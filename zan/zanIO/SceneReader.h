#pragma once
// Builds engine objects from a parsed scene file. Every object is made
// before any reaches the caller's simulation or assembly, so a fault leaves
// them untouched.

#include "zan/Constraint.h"
#include "zan/ContactMaterial.h"
#include "zan/Material.h"
#include "zan/ObserverFrame.h"
#include "zan/RigidBody.h"
#include "zanIO/SceneError.h"
#include "zanSDK/Assembly.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace zanIO {

class SceneReader {
public:
    explicit SceneReader(std::string directory) : directory_(std::move(directory)) {}

    // Throws SceneError (or nlohmann::json's errors for wrong value types).
    void read(const nlohmann::json& scene, zanSDK::Simulation* simulation, zanSDK::Assembly* assembly,
              unsigned selection);

private:
    zan::Material* material(const nlohmann::json& name);
    void readMaterials(const nlohmann::json& scene);
    zan::ref_ptr<zan::ContactMaterial> readContactMaterial(const nlohmann::json& item);
    zan::ref_ptr<zan::FrictionModel> readFrictionModel(const nlohmann::json& item);
    void readAssembly(const nlohmann::json& item, zanSDK::Assembly& into);
    zan::ref_ptr<zan::RigidBody> readBody(const nlohmann::json& item);
    zan::ref_ptr<zanCollide::Geometry> readGeometry(const nlohmann::json& item);
    zan::ref_ptr<zanCollide::Shape> readShape(const nlohmann::json& item);
    zan::ref_ptr<zan::Constraint> readConstraint(const nlohmann::json& item);
    void readController(const nlohmann::json& item, zan::Constraint& constraint);
    zan::ref_ptr<zan::ObserverFrame> readObserverFrame(const nlohmann::json& item);
    zan::RigidBody* body(const nlohmann::json& name) const;

    std::string directory_;
    std::map<std::string, zan::MaterialRef> materials_;
    zan::Vector<zan::MaterialRef> materialOrder_;
    std::map<std::string, zan::RigidBodyRef> bodies_;
    std::map<std::string, zanCollide::GeometryRef> geometries_;
    // Constraints and contact materials name bodies and geometries of the
    // whole file, so they are read after all bodies.
    zan::Vector<std::pair<const nlohmann::json*, zanSDK::Assembly*>> pendingConstraints_;
    zan::Vector<std::pair<const nlohmann::json*, zanSDK::Assembly*>> pendingObservers_;
};

} // namespace zanIO
