#pragma once
// Turns an evaluated model object tree into engine objects. The class is
// split over several sources, one per concern, each named after what it
// maps: KorvoToZanMapper.cpp (construction, accessors, value conversions),
// KorvoToZanMapperErrors.cpp (error positions), ...Bodies, ...Geometries,
// ...Shapes, ...Connectors, ...JointProperties, ...Controllers, ...Contacts
// and ...CollisionGroups. Its tables are keyed by the identity of the model
// object, keep the first entry for a key, never change on a lookup and are
// walked in insertion order.

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "korvo.analysis/InsertionOrderedMap.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.runtime/Any.h"
#include "korvo.zan/IdentityMultimap.h"
#include "korvo.zan/IdentitySet.h"
#include "zan/AffineMatrix4x4.h"
#include "zan/Constraint1DOF.h"
#include "zan/Constraint2DOF.h"
#include "zan/CylindricalJoint.h"
#include "zan/Frame.h"
#include "zan/FrictionModel.h"
#include "zan/Hinge.h"
#include "zan/Line.h"
#include "zan/Material.h"
#include "zan/MergedBody.h"
#include "zan/ObserverFrame.h"
#include "zan/Prismatic.h"
#include "zan/RigidBody.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/EventListener.h"
#include "zanSDK/Simulation.h"

namespace Korvo::Core {
class Object;
}
namespace Korvo::Math {
class AffineTransform;
class Line;
class Matrix3x3;
class Quat;
class Vec3;
}  // namespace Korvo::Math
namespace Korvo::Physics {
class KinematicLock;
}
namespace Korvo::Physics::Charges {
class Charge;
class Material;
}  // namespace Korvo::Physics::Charges
namespace Korvo::Physics::Interactions {
class Interaction;
}
namespace Korvo::Physics::Interactions::Friction {
class DefaultDryFriction;
class DefaultFriction;
}  // namespace Korvo::Physics::Interactions::Friction
namespace Korvo::Physics::Interactions::SurfaceContact {
class Model;
}
namespace Korvo::Physics3D {
class System;
class Transform;
}  // namespace Korvo::Physics3D
namespace Korvo::Physics3D::Bodies {
class Body;
class Inertia;
class RigidBody;
class RigidBodyKinematics;
}  // namespace Korvo::Physics3D::Bodies
namespace Korvo::Physics3D::Charges {
class Box;
class Capsule;
class ContactGeometry;
class ConvexMesh;
class Cylinder;
class ExternalTriMeshGeometry;
class MateConnector;
class Sphere;
class TriMesh;
}  // namespace Korvo::Physics3D::Charges
namespace Korvo::Physics3D::Interactions {
class Cylindrical;
class ForceMotor;
class Hinge;
class LinearSpring;
class Mate;
class Prismatic;
class RangeInteraction1DOF;
class TorqueMotor;
class TorsionSpring;
class VelocityMotor;
}  // namespace Korvo::Physics3D::Interactions
namespace Korvo::Simulation {
class CollisionGroup;
}
namespace zan {
class FrictionController;
class LockController;
class RangeController;
class TargetSpeedController;
}  // namespace zan

namespace KorvoZan {

class ZanCache;

class KorvoToZanMapper {
public:
    KorvoToZanMapper(zanSDK::Simulation* simulation, const std::string& source_id,
                     std::shared_ptr<ZanCache> zan_cache = nullptr, const std::string& debug_tnc_path = "",
                     std::shared_ptr<Korvo::ErrorReporter> error_reporter = std::make_shared<Korvo::ErrorReporter>());
    ~KorvoToZanMapper();
    KorvoToZanMapper(const KorvoToZanMapper&) = delete;
    KorvoToZanMapper& operator=(const KorvoToZanMapper&) = delete;

    // Accessors and lookups: none of them maps or changes anything.
    zanSDK::Simulation* getSimulation() const { return simulation; }
    std::shared_ptr<Korvo::ErrorReporter> getErrorReporter() const { return error_reporter; }
    std::shared_ptr<ZanCache> getZanCache() const { return zan_cache; }
    const zan::Vector<zanSDK::EventListenerRef>& getEventListeners() const { return event_listeners; }
    zan::RigidBodyRef lookupZanRigidBody(const std::shared_ptr<Korvo::Physics3D::Bodies::RigidBody>& rigid_body) const;

    // Model values to engine values. An unset vector reads as zero, an unset
    // rotation or matrix as the identity.
    static zan::Vec3 mapVec3(const std::shared_ptr<Korvo::Math::Vec3>& v, double scale);
    static zan::Quat mapQuat(const std::shared_ptr<Korvo::Math::Quat>& q);
    static zan::Matrix3x3 mapMatrix3x3(const std::shared_ptr<Korvo::Math::Matrix3x3>& m);
    static zan::Name mapName(const std::string& s);
    static zan::AffineMatrix4x4 mapTransform(const Korvo::Math::AffineTransform& t);
    static void mapLocalTransform(zan::Frame& frame, const Korvo::Math::AffineTransform& t);
    static zan::Line mapLine(const std::shared_ptr<Korvo::Math::Line>& l);
    static bool inertiaTensorIsSet(const std::shared_ptr<Korvo::Math::Matrix3x3>& t);
    // An effort bound or range end at the largest finite double, the models'
    // "open" value, becomes the engine's infinity; others pass unchanged.
    static double mapLimit(double limit);

    // Reports `code` at the declaration of the member `key` of the system's
    // model, with the source id of the document that declares it.
    void reportErrorFromKey(const std::string& key, unsigned long code, const Korvo::Physics3D::System& system);

    // Rigid bodies, mass properties and motion control
    // (KorvoToZanMapperBodies.cpp).
    zan::RigidBodyRef mapBody(const Korvo::Physics3D::Bodies::RigidBody& body);
    bool mapMassProperties(const zan::RigidBodyRef& engine_body, const Korvo::Physics3D::Bodies::Inertia& inertia,
                           const Korvo::Physics3D::Transform& cm_transform);
    void mapVelocities(zan::RigidBody* engine_body, const Korvo::Physics3D::Bodies::RigidBodyKinematics& kinematics);
    zan::MergedBodyRef mapKinematicLock(const Korvo::Physics::KinematicLock& lock);
    void setMotionControl(const Korvo::Core::Any& entry);

    // Contact geometries, cached shapes and materials
    // (KorvoToZanMapperGeometries.cpp).
    zanCollide::GeometryRefVector mapObjectGeometries(const Korvo::Core::Object& object);
    zanCollide::GeometryRef handleCachedShapes(std::shared_ptr<Korvo::Physics3D::Charges::ContactGeometry> geometry,
                                               std::string uuid);
    void mapGeometry(const Korvo::Physics3D::Charges::ContactGeometry& geometry,
                     const zanCollide::GeometryRef& zanGeometry);
    void findAndMapMaterialInGeometry(std::shared_ptr<Korvo::Physics3D::Charges::ContactGeometry> geometry);
    zan::MaterialRef mapMaterial(const std::shared_ptr<Korvo::Physics::Charges::Material>& material);

    // Collision shapes (KorvoToZanMapperShapes.cpp). Each returns a new
    // geometry, without shape when a mesh cannot be built.
    zanCollide::GeometryRef mapBox(const Korvo::Physics3D::Charges::Box& box);
    zanCollide::GeometryRef mapCylinder(const Korvo::Physics3D::Charges::Cylinder& cylinder);
    zanCollide::GeometryRef mapCapsule(const Korvo::Physics3D::Charges::Capsule& capsule);
    zanCollide::GeometryRef mapSphere(const Korvo::Physics3D::Charges::Sphere& sphere);
    zanCollide::GeometryRef mapConvex(const Korvo::Physics3D::Charges::ConvexMesh& convex);
    zanCollide::GeometryRef mapTriMesh(const Korvo::Physics3D::Charges::TriMesh& mesh);
    zanCollide::GeometryRef mapExternalTriMeshGeometry(
        const Korvo::Physics3D::Charges::ExternalTriMeshGeometry& mesh);

    // Mate connectors and observer frames (KorvoToZanMapperConnectors.cpp).
    zan::ref_ptr<zan::Frame> mapMateConnector(const std::shared_ptr<Korvo::Physics3D::Charges::MateConnector>& connector);
    zan::ObserverFrameRef mapMateConnectorToObserverFrame(
        const std::shared_ptr<Korvo::Physics3D::Charges::MateConnector>& connector);

    // Joint friction (KorvoToZanMapperJointProperties.cpp); the row-wise
    // regularization is in JointRegularization.h.
    static void mapConstraintFriction(zan::FrictionController& controller,
                                      const std::shared_ptr<Korvo::Physics::Interactions::Friction::DefaultFriction>& friction);
    static void mapHingeFriction(zan::Hinge& joint, const std::shared_ptr<Korvo::Physics3D::Interactions::Hinge>& hinge);
    static void mapPrismaticFriction(zan::Prismatic& joint, const Korvo::Physics3D::Interactions::Prismatic& prismatic);
    static void mapCylindricalFriction(zan::CylindricalJoint& joint,
                                       const std::shared_ptr<Korvo::Physics3D::Interactions::Cylindrical>& cylindrical);

    // Motor, range and spring controllers (KorvoToZanMapperControllers.cpp).
    std::shared_ptr<Korvo::Physics3D::Interactions::Mate> findMateWithSameCharges(
        const std::shared_ptr<Korvo::Physics::Interactions::Interaction>& interaction) const;
    static zan::AngleRef findAngleOfType(zan::AttachmentPair& pair, zan::Angle::Type type);
    static void enableVelocityMotorInteraction(zan::TargetSpeedController& controller,
                                               const Korvo::Physics3D::Interactions::VelocityMotor& motor);
    static void enableEffortMotorInteraction(zan::TargetSpeedController& controller,
                                             const Korvo::Physics3D::Interactions::TorqueMotor& motor);
    static void enableEffortMotorInteraction(zan::TargetSpeedController& controller,
                                             const Korvo::Physics3D::Interactions::ForceMotor& motor);
    static void enableRangeInteraction(zan::RangeController& controller,
                                       const Korvo::Physics3D::Interactions::RangeInteraction1DOF& range);
    static void setSpringPositionOrAngle(zan::LockController& controller,
                                         const Korvo::Physics3D::Interactions::TorsionSpring& spring);
    static void setSpringPositionOrAngle(zan::LockController& controller,
                                         const Korvo::Physics3D::Interactions::LinearSpring& spring);

    // Surface contact models (KorvoToZanMapperContacts.cpp).
    void mapSurfaceContactDefinition(const std::shared_ptr<Korvo::Physics::Interactions::SurfaceContact::Model>& model);

    // Collision groups (KorvoToZanMapperCollisionGroups.cpp).
    void mapCollisionGroup(const Korvo::Simulation::CollisionGroup& group);
    void mapSystemToCollisionGroup(const std::shared_ptr<Korvo::Physics3D::System>& system,
                                   const Korvo::Simulation::CollisionGroup& group);
    void mapBodyToCollisionGroup(const Korvo::Physics3D::Bodies::Body& body,
                                 const Korvo::Simulation::CollisionGroup& group);
    void mapGeometryToCollisionGroup(const Korvo::Physics3D::Charges::ContactGeometry& geometry,
                                     const Korvo::Simulation::CollisionGroup& group);
    void disableCollisionPairs(const Korvo::Core::Object& object);

private:
    friend struct KorvoToZanMapperTestAccess;

    // A table keyed by the identity of a model object, holding one engine
    // reference per entry.
    template <typename Key, typename Engine>
    using IdentityMap = Korvo::Internal::InsertionOrderedMap<std::shared_ptr<Key>, zan::ref_ptr<Engine>>;

    // Error positions (KorvoToZanMapperErrors.cpp): at the name of the
    // object's model declaration; at the member declaration under which the
    // object stands in its owner's model; at a named member of the object's
    // own model. Where the declaration cannot be found the report is made at
    // line 0, column 0.
    void reportAtDeclaration(unsigned long code, const Korvo::Core::Object& object);
    void reportAtMember(unsigned long code, const Korvo::Core::Object& object,
                        const std::optional<std::string>& parameter = std::nullopt);
    void reportAtOwnMember(unsigned long code, const Korvo::Core::Object& object, const std::string& member);
    void report(unsigned long code, std::size_t line, std::size_t column,
                const std::optional<std::string>& parameter = std::nullopt);

    // The friction model of a dry friction (KorvoToZanMapperContacts.cpp);
    // an oriented one follows the frame of its reference body or geometry.
    zan::FrictionModelRef makeFrictionModel(const Korvo::Physics::Interactions::Friction::DefaultDryFriction& friction,
                                            bool approximate);
    zan::FrictionModelRef orientedModel(const Korvo::Physics::Interactions::Friction::DefaultDryFriction& friction,
                                        const zan::Frame* reference, bool unmapped, bool isCone, bool approximate);

    // Shared by the shape mappers: a shape-less geometry after a failed mesh.
    zanCollide::GeometryRef finishGeometry(zanCollide::Shape* shape,
                                           const Korvo::Physics3D::Charges::ContactGeometry& geometry);

    zanSDK::Simulation* simulation;
    std::string source_id;
    std::shared_ptr<Korvo::ErrorReporter> error_reporter;
    std::shared_ptr<ZanCache> zan_cache;
    std::string debug_tnc_path;
    Internal::IdentitySet<Korvo::Core::Object> actuators;
    zan::Vector<zanSDK::EventListenerRef> event_listeners;
    IdentityMap<Korvo::Physics3D::System, zanSDK::Assembly> system_to_assembly;
    IdentityMap<Korvo::Core::Object, zan::RigidBody> object_to_rigid_body;
    IdentityMap<Korvo::Core::Object, zan::Constraint> object_to_constraint;
    IdentityMap<Korvo::Core::Object, zanCollide::Geometry> object_to_geometry;
    IdentityMap<Korvo::Physics::Charges::Material, zan::Material> material_to_zan_material;
    IdentityMap<Korvo::Core::Object, zan::Frame> object_to_frame;
    IdentityMap<Korvo::Physics3D::Interactions::Mate, zan::Constraint1DOF> mate_to_constraint_1dof;
    IdentityMap<Korvo::Physics3D::Interactions::Mate, zan::Constraint2DOF> mate_to_constraint_2dof;
    // Only asked whether it holds a controller, never walked.
    std::unordered_set<zan::ElementaryConstraint*> enabled_elementary_constraints;
    Internal::IdentityMultimap<Korvo::Physics::Charges::Charge, std::shared_ptr<Korvo::Physics3D::Interactions::Mate>>
        charge_to_mate;
};

}  // namespace KorvoZan
