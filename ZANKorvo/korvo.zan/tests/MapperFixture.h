#pragma once
// The fixture of the mapper tests: model text evaluated through the loading
// API along bundles/ (the context stays alive, so the model declarations
// keep their documents), a simulation, and a mapper on both. mapSystemTree
// does for a system what the earlier passes of a mapping do: assemblies,
// materials, geometries and bodies, recorded in the mapper's tables.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Simulation/Simulation.h"
#include "bundles/StandardBundles.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.runtime/EvaluatorContext.h"
#include "korvo.runtime/Object.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/ZanCache.h"

namespace KorvoZan {

// Reads and writes the mapper's tables where a test stands in for a pass.
struct KorvoToZanMapperTestAccess {
    static void recordBody(KorvoToZanMapper& mapper, const std::shared_ptr<Korvo::Core::Object>& object,
                           const zan::RigidBodyRef& body) {
        mapper.object_to_rigid_body.insert(object, body);
    }
    static void recordSystem(KorvoToZanMapper& mapper, const std::shared_ptr<Korvo::Physics3D::System>& system,
                             const zanSDK::AssemblyRef& assembly) {
        mapper.system_to_assembly.insert(system, assembly);
        mapper.object_to_frame.insert(system, assembly->getFrame());
    }
    static void recordMate(KorvoToZanMapper& mapper, const std::shared_ptr<Korvo::Physics3D::Interactions::Mate>& mate) {
        auto charges = mate->charges();
        if (!charges.empty()) {
            mapper.charge_to_mate.insert(std::shared_ptr<Korvo::Physics::Charges::Charge>(charges.front()), mate);
        }
    }
    static std::size_t bodyCount(const KorvoToZanMapper& mapper) { return mapper.object_to_rigid_body.size(); }
    static std::size_t geometryCount(const KorvoToZanMapper& mapper) { return mapper.object_to_geometry.size(); }
    static std::size_t materialCount(const KorvoToZanMapper& mapper) { return mapper.material_to_zan_material.size(); }
    static zanCollide::GeometryRef geometryOf(const KorvoToZanMapper& mapper,
                                              const std::shared_ptr<Korvo::Core::Object>& object) {
        return mapper.object_to_geometry.find(object);
    }
    static zan::MaterialRef materialOf(const KorvoToZanMapper& mapper,
                                       const std::shared_ptr<Korvo::Physics::Charges::Material>& material) {
        return mapper.material_to_zan_material.find(material);
    }
    // What the passes record for the second half's building blocks.
    static void setPowerLine(KorvoToZanMapper& mapper, const zanPowerLine::PowerLineRef& powerLine) {
        mapper.power_line = powerLine;
    }
    static void recordUnit(KorvoToZanMapper& mapper, const std::shared_ptr<Korvo::Core::Object>& object,
                           const zanPowerLine::UnitRef& unit) {
        mapper.object_to_unit.insert(object, unit);
    }
    static void recordConstraint(KorvoToZanMapper& mapper, const std::shared_ptr<Korvo::Core::Object>& object,
                                 const zan::ref_ptr<zan::Constraint>& constraint) {
        mapper.object_to_constraint.insert(object, constraint);
    }
    static void recordActuator(KorvoToZanMapper& mapper, const std::shared_ptr<Korvo::Core::Object>& actuator) {
        mapper.actuators.insert(actuator);
    }
};

}  // namespace KorvoZan

namespace KorvoZanTest {

using Access = KorvoZan::KorvoToZanMapperTestAccess;

// The member at a dotted path below the root, as a T. A missing one throws,
// which fails the test instead of crashing it.
template <typename T>
std::shared_ptr<T> at(const std::shared_ptr<Korvo::Core::Object>& root, const std::string& path) {
    auto object = root ? std::dynamic_pointer_cast<T>(root->getObject(path)) : nullptr;
    if (!object) {
        throw std::runtime_error("no object of the expected class at " + path);
    }
    return object;
}

class MapperFixture : public ::testing::Test {
protected:
    // Evaluates text as the model "Test"; fails the test on a load error.
    void load(const std::string& text, std::shared_ptr<KorvoZan::ZanCache> cache = nullptr) {
        context = std::make_unique<Korvo::Core::Api::KorvoContext>(
            std::vector<std::string>{std::string(KORVO_SOURCE_DIR) + "/bundles"});
        Korvo::Bundles::registerStandardBundles(*Korvo::Core::Api::getEvaluatorContext(*context));
        root = Korvo::Core::Api::loadModelFromString(text, std::string("Test"), *context);
        for (const auto& error : context->getErrors()) {
            ADD_FAILURE() << "load error " << error->getErrorCode() << " at " << error->getLine() << ":"
                          << error->getColumn();
        }
        ASSERT_NE(root, nullptr);
        mapper = std::make_unique<KorvoZan::KorvoToZanMapper>(simulation.get(), "model.korvo", std::move(cache));
    }

    template <typename T>
    std::shared_ptr<T> get(const std::string& path) const {
        return at<T>(root, path);
    }

    std::string documentSourceId() const { return root->getType()->getOwningDocument()->getSourceId(); }

    const Korvo::Errors& errors() const { return mapper->getErrorReporter()->getErrors(); }
    std::vector<unsigned long> errorCodes() const {
        std::vector<unsigned long> codes;
        for (const auto& error : errors()) {
            codes.push_back(error->getErrorCode());
        }
        return codes;
    }

    // Maps a body as a pass does: mapped, recorded and added to the
    // assembly, which stands in the simulation.
    zan::RigidBodyRef mapAndRecordBody(const std::shared_ptr<Korvo::Physics3D::Bodies::RigidBody>& body,
                                       zanSDK::Assembly* assembly = nullptr) {
        zan::RigidBodyRef engineBody = mapper->mapBody(*body);
        if (engineBody) {
            Access::recordBody(*mapper, body, engineBody);
            (assembly ? assembly : sceneAssembly())->add(engineBody.get());
        }
        return engineBody;
    }

    // The system tree as the earlier passes leave it: nested assemblies,
    // the materials of every contact geometry, the system-level geometries
    // and the rigid bodies, members before their system.
    zanSDK::AssemblyRef mapSystemTree(const std::shared_ptr<Korvo::Physics3D::System>& system) {
        zanSDK::AssemblyRef assembly = makeAssemblies(system);
        mapMaterials(*system);
        mapMembers(system, assembly);
        if (!assembly->getParent()) {
            simulation->add(assembly.get());
        }
        return assembly;
    }

    zanSDK::Assembly* sceneAssembly() {
        if (!scene) {
            scene = new zanSDK::Assembly("scene");
            simulation->add(scene.get());
        }
        return scene.get();
    }

    // Pass 2 for the drive train: a power line in the simulation holding a
    // unit for every rotational body of the system, each recorded, but for
    // the bodies whose name has ".unmapped".
    zanPowerLine::PowerLineRef mapPowerLineUnits(const std::shared_ptr<Korvo::Physics3D::System>& system) {
        zanPowerLine::PowerLineRef powerLine = new zanPowerLine::PowerLine();
        Access::setPowerLine(*mapper, powerLine);
        for (const auto& body : system->getValues<Korvo::Physics1D::Bodies::RotationalBody>()) {
            if (body->getName().find(".unmapped") == std::string::npos) {
                zanPowerLine::UnitRef unit = mapper->mapRotationalBody(body);
                Access::recordUnit(*mapper, body, unit);
                powerLine->add(unit.get());
            }
        }
        simulation->add(powerLine.get());
        return powerLine;
    }

    void step(int steps) {
        for (int i = 0; i < steps; ++i) {
            simulation->stepForward();
        }
    }

    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    std::unique_ptr<Korvo::Core::Api::KorvoContext> context;
    std::shared_ptr<Korvo::Core::Object> root;
    std::unique_ptr<KorvoZan::KorvoToZanMapper> mapper;

private:
    zanSDK::AssemblyRef makeAssemblies(const std::shared_ptr<Korvo::Physics3D::System>& system) {
        zanSDK::AssemblyRef assembly = new zanSDK::Assembly(system->getName());
        if (auto transform = system->local_transform()) {
            KorvoZan::KorvoToZanMapper::mapLocalTransform(*assembly->getFrame(), *transform);
        }
        Access::recordSystem(*mapper, system, assembly);
        for (const auto& member : system->getValues<Korvo::Physics3D::System>()) {
            assembly->add(makeAssemblies(member).get());
        }
        return assembly;
    }

    void mapMaterials(const Korvo::Physics3D::System& system) {
        for (const auto& member : system.getValues<Korvo::Physics3D::System>()) {
            mapMaterials(*member);
        }
        for (const auto& body : system.getValues<Korvo::Physics3D::Bodies::RigidBody>()) {
            for (const auto& geometry : body->getValues<Korvo::Physics3D::Charges::ContactGeometry>()) {
                mapper->findAndMapMaterialInGeometry(geometry);
            }
        }
        for (const auto& geometry : system.getValues<Korvo::Physics3D::Charges::ContactGeometry>()) {
            mapper->findAndMapMaterialInGeometry(geometry);
        }
    }

    void mapMembers(const std::shared_ptr<Korvo::Physics3D::System>& system, const zanSDK::AssemblyRef& assembly) {
        for (const auto& member : system->getValues<Korvo::Physics3D::System>()) {
            mapMembers(member, assembly->getAssembly(member->getName(), false));
        }
        for (const auto& geometry : mapper->mapObjectGeometries(*system)) {
            assembly->add(geometry.get());
        }
        for (const auto& body : system->getValues<Korvo::Physics3D::Bodies::RigidBody>()) {
            if (!mapper->lookupZanRigidBody(body)) {
                mapAndRecordBody(body, assembly.get());
            }
        }
    }

    zanSDK::AssemblyRef scene;
};

// A model loaded through the engine loading API along bundles/ into a
// simulation of its own, its assembly added, ready to step. Every load
// error fails the test.
struct LoadedModel {
    explicit LoadedModel(const std::string& text, const std::string& debugMesh = "")
        : result(KorvoZan::load_korvo_string(simulation.get(), text, std::string(KORVO_SOURCE_DIR) + "/bundles", "",
                                             debugMesh)) {
        for (const auto& error : result.errors()) {
            ADD_FAILURE() << "load error " << error->getErrorCode() << " at " << error->getLine() << ":"
                          << error->getColumn();
        }
        simulation->add(result.assembly());
    }

    void step(int steps) {
        for (int i = 0; i < steps; ++i) {
            simulation->stepForward();
        }
    }

    KorvoZan::KorvoToZanMapper& mapper() const { return *result.korvo_to_zan_mapper(); }
    // The model object at a dotted path below the root.
    template <typename T>
    std::shared_ptr<T> get(const std::string& path) const {
        return at<T>(result.korvo_object(), path);
    }
    // The engine body of the root's member body `path`.
    zan::RigidBodyRef body(const std::string& path) const {
        return mapper().lookupZanRigidBody(get<Korvo::Physics3D::Bodies::RigidBody>(path));
    }

    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result;
};

}  // namespace KorvoZanTest
