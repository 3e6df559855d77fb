#pragma once
// Builds engine objects from a parsed scene file. Every object is made
// before any reaches the caller's simulation or assembly, so a fault leaves
// them untouched. Every value is checked for its kind and for what the
// engine takes before it is used; a fault names where in the file it is, as
// a JSON pointer ("/assembly/bodies/0/geometries/1/shapes/0: ...").

#include "zan/Constraint.h"
#include "zan/ContactMaterial.h"
#include "zan/Material.h"
#include "zan/ObserverFrame.h"
#include "zan/RigidBody.h"
#include "zanIO/SceneError.h"
#include "zanSDK/Assembly.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace zanIO {

class SceneReader {
public:
    // How deep composite shapes, and assemblies, may nest: far more than any
    // real scene needs, and few enough that whoever walks the result by
    // recursion (the engine, an export) stays well within its stack.
    static constexpr std::size_t MaxNesting = 1000;
    // How deep the lists and objects of a scene file may nest: above what
    // the deepest file the reader takes needs (two levels for each nested
    // assembly and each nested composite shape, and a few for a body's
    // geometries and a shape's values), refused while the file is parsed,
    // so that its tree never takes more than a small multiple of its size.
    static constexpr std::size_t MaxJsonNesting = 4 * MaxNesting + 100;

    explicit SceneReader(std::string directory) : directory_(std::move(directory)) {}

    // Throws SceneError, whose message says where and what the fault is.
    void read(const nlohmann::json& scene, zanSDK::Simulation* simulation, zanSDK::Assembly* assembly,
              unsigned selection);

private:
    class At;
    struct Pending {
        const nlohmann::json* item;
        zanSDK::Assembly* into;
        std::vector<std::string> place;
    };

    template <typename Each>
    void eachOf(const nlohmann::json& item, const char* key, Each each);
    void readAll(const nlohmann::json& scene, zanSDK::Assembly& read);
    void readGroupPair(const nlohmann::json& pair);
    zan::Material* material(const nlohmann::json& name);
    void readMaterials(const nlohmann::json& scene);
    zan::ref_ptr<zan::ContactMaterial> readContactMaterial(const nlohmann::json& item);
    zan::ref_ptr<zan::FrictionModel> readFrictionModel(const nlohmann::json& item);
    const zan::Frame* referenceFrame(const nlohmann::json& item);
    void readAssembly(const nlohmann::json& item, zanSDK::Assembly& into, std::size_t depth);
    zan::ref_ptr<zan::RigidBody> readBody(const nlohmann::json& item);
    void readMassProperties(const nlohmann::json& item, zan::RigidBody& body);
    zan::ref_ptr<zanCollide::Geometry> readGeometry(const nlohmann::json& item);
    zan::ref_ptr<zanCollide::Shape> readShape(const nlohmann::json& item, std::size_t depth);
    zan::ref_ptr<zanCollide::Shape> readMeshFile(const nlohmann::json& item);
    zan::ref_ptr<zanCollide::Shape> readMesh(const nlohmann::json& item);
    zan::ref_ptr<zan::Constraint> readConstraint(const nlohmann::json& item);
    void readController(const nlohmann::json& item, zan::Constraint& constraint);
    zan::ref_ptr<zan::ObserverFrame> readObserverFrame(const nlohmann::json& item);
    zan::RigidBody* body(const nlohmann::json& name) const;

    std::string directory_;
    // Where in the file the reader is, one step per entry.
    std::vector<std::string> place_;
    std::map<std::string, zan::MaterialRef> materials_;
    zan::Vector<zan::MaterialRef> materialOrder_;
    std::map<std::string, zan::RigidBodyRef> bodies_;
    std::map<std::string, zanCollide::GeometryRef> geometries_;
    // The JSON pointer of the shape that gave each UUID, of shapes that name one.
    std::map<std::string, std::string> shapeUuids_;
    // Constraints and observer frames name bodies of the whole file, so they
    // are read after all bodies.
    std::vector<Pending> pendingConstraints_;
    std::vector<Pending> pendingObservers_;
    zan::Vector<zan::ref_ptr<zan::ContactMaterial>> contacts_;
    std::vector<std::pair<zan::Name, zan::Name>> disabledNamePairs_;
    std::vector<std::pair<zan::UInt32, zan::UInt32>> disabledIdPairs_;
};

} // namespace zanIO
