#pragma once
// KorvoToZanMapper turns an evaluated model object tree into engine objects.
// It is one class over the KorvoToZanMapper*.cpp sources of this folder, and
// this header is their index. After construction, lookups and value
// conversions (KorvoToZanMapper.cpp) it follows the order a mapping runs:
//
//   1. the entry, mapObject (KorvoToZanMapperDriver.cpp);
//   2. the five passes over the system tree, one source each; which tables
//      each pass writes and reads is said once, at the tables (4);
//   3. the building blocks the passes call, under one banner per source,
//      each source's private helpers below its public operations;
//   4. the tables, each marked with the pass that writes it and the passes
//      that read it. A pass finds what an earlier one made only through them.
//
// Beside the sources, the mapping's own helpers: MapperMemberWalk.h (how a
// pass walks a system's members), JointRegularization (the softness of joint
// rows), ElementaryConstraintDOF.h (one row of a joint), TrackLinkSizer (the
// box and mass of each track node), AnnotationValues (readers of the "zan_"
// annotations), SimulationSnapshot (undoing what a failed mapping put into
// the simulation), AssignmentIndex (the model text's assignments by target
// path), IdentitySet.h and IdentityMultimap.h (tables by identity).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "korvo.nodes/NodePtrs.h"
#include "korvo.utils/InsertionOrderedMap.h"
#include "korvo.error/ErrorNote.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.runtime/Any.h"
#include "korvo.zan/mapping/AssignmentIndex.h"
#include "korvo.zan/mapping/IdentityMultimap.h"
#include "korvo.zan/mapping/IdentitySet.h"
#include "korvo.zan/mapping/MemberLists.h"
#include "zan/AffineMatrix4x4.h"
#include "zan/Constraint1DOF.h"
#include "zan/Constraint2DOF.h"
#include "zan/Frame.h"
#include "zan/FrictionModel.h"
#include "zan/Line.h"
#include "zan/Material.h"
#include "zan/MergedBody.h"
#include "zan/ObserverFrame.h"
#include "zan/RigidBody.h"
#include "zanCollide/Convex.h"
#include "zanCollide/Geometry.h"
#include "zanDriveTrain/CombustionEngine.h"
#include "zanDriveTrain/Differential.h"
#include "zanDriveTrain/HolonomicGear.h"
#include "zanDriveTrain/TorqueConverter.h"
#include "zanDriveTrain/VelocityConstraint.h"
#include "zanModel/SuctionCup.h"
#include "zanModel/SuctionGripper.h"
#include "zanModel/VacuumSystem.h"
#include "zanPowerLine/PowerLine.h"
#include "zanPowerLine/Unit.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/EventListener.h"
#include "zanSDK/Simulation.h"
#include "zanTerrain/Terrain.h"
#include "zanVehicle/Track.h"

namespace Korvo::Core {
class Object;
}
namespace Korvo::DriveTrain {
class CombustionEngine;
class Differential;
class EmpiricalTorqueConverter;
class Gear;
}  // namespace Korvo::DriveTrain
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
class Interaction1DOF;
}
namespace Korvo::Physics::Interactions::Friction {
class DefaultDryFriction;
class DefaultFriction;
}  // namespace Korvo::Physics::Interactions::Friction
namespace Korvo::Physics::Interactions::SurfaceContact {
class Model;
}
namespace Korvo::Physics1D::Bodies {
class RotationalBody;
}
namespace Korvo::Physics1D::Interactions {
class Mate;
class RotationalVelocityMotor;
}  // namespace Korvo::Physics1D::Interactions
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
// The mates of every joint kind.
#define KORVO_JOINT_KIND(Mate, ConstantSlack, Dof, Joint, Key, SlackJoint, SlackKey, Map, MapSlack, Export, Python) \
    class Mate;
#include "zan/JointKinds.def"
#undef KORVO_JOINT_KIND
class ForceMotor;
class LinearSpring;
class Mate;
class RangeInteraction1DOF;
class TorqueMotor;
class TorsionSpring;
class VelocityMotor;
}  // namespace Korvo::Physics3D::Interactions
namespace Korvo::Robotics::EndEffectors {
class SuctionCup;
class VacuumGripper;
}  // namespace Korvo::Robotics::EndEffectors
namespace Korvo::Simulation {
class CollisionGroup;
}
namespace Korvo::Terrain {
class Shovel;
class Terrain;
}  // namespace Korvo::Terrain
namespace Korvo::Vehicles::Tracks {
class BoxLinkDescription;
class RoadWheel;
class System;
}  // namespace Korvo::Vehicles::Tracks
namespace zan {
class FrictionController;
class LockController;
class RangeController;
class TargetSpeedController;
// The engine joints of every kind.
#define KORVO_JOINT_KIND(Mate, ConstantSlack, Dof, Joint, Key, SlackJoint, SlackKey, Map, MapSlack, Export, Python) \
    class Joint;                                                                                                    \
    class SlackJoint;
#include "zan/JointKinds.def"
#undef KORVO_JOINT_KIND
}  // namespace zan

namespace KorvoZan {

class ZanCache;

class KorvoToZanMapper {
public:
    // ===== KorvoToZanMapper.cpp: construction, lookups, value conversions =====

    KorvoToZanMapper(zanSDK::Simulation* simulation, const std::string& source_id,
                     std::shared_ptr<ZanCache> zan_cache = nullptr, const std::string& debug_tnc_path = "",
                     std::shared_ptr<Korvo::ErrorReporter> error_reporter = std::make_shared<Korvo::ErrorReporter>());
    ~KorvoToZanMapper();
    KorvoToZanMapper(const KorvoToZanMapper&) = delete;
    KorvoToZanMapper& operator=(const KorvoToZanMapper&) = delete;

    // Accessors and lookups: none of them maps or changes anything.
    zanSDK::Simulation* getSimulation() const { return simulation.get(); }
    std::shared_ptr<Korvo::ErrorReporter> getErrorReporter() const { return error_reporter; }
    std::shared_ptr<ZanCache> getZanCache() const { return zan_cache; }
    const zan::Vector<zanSDK::EventListenerRef>& getEventListeners() const { return event_listeners; }
    zan::RigidBodyRef lookupZanRigidBody(const std::shared_ptr<Korvo::Physics3D::Bodies::RigidBody>& rigid_body) const;
    // The power line of the last mapObject call; empty before the first.
    zanPowerLine::PowerLineRef getPowerLine() const { return power_line; }
    // Defined with the terrain mapping (KorvoToZanMapperTerrain.cpp).
    zan::ref_ptr<zanTerrain::Terrain> getZanTerrainFor(const std::shared_ptr<Korvo::Terrain::Terrain>& terrain) const;
    // The engine tracks in the order they were mapped.
    const zan::Vector<zanVehicle::TrackRef>& getTracks() const { return tracks; }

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

    // ===== 1. The entry, KorvoToZanMapperDriver.cpp =====

    // A rigid-body root becomes one engine body (object_to_rigid_body); a
    // system root the assembly tree of mapSystem, after which the actuators
    // join the power line (KorvoToZanMapperActuators.cpp), event_listeners
    // go into the simulation and the disabled collision pairs are applied.
    // The result holds the power line, named "KorvoPowerLine". Model faults
    // are reported, never thrown; a building block that throws is reported
    // at its object (MappingFailed), and the result then holds the power
    // line alone. Every call makes a new power line; the tables keep what
    // earlier calls recorded.
    zanSDK::AssemblyRef mapObject(std::shared_ptr<Korvo::Core::Object> object);
    // The five passes below, in order, each over the whole tree.
    zanSDK::AssemblyRef mapSystem(const std::shared_ptr<Korvo::Physics3D::System>& system);

private:
    // False, with an error, where a system holds a system it sits in or
    // systems nest deeper than the passes go.
    bool acceptSystemTree(const Korvo::Physics3D::System& root);
    // A building block threw: reported at its object, and the call's result
    // is dropped.
    void reportBlockFailure(const Korvo::Core::Object& object, const std::string& what);

public:
    // ===== 2. The five passes, one source each =====
    // Pass 1 visits a system before its member systems, passes 2 to 5 after
    // them; within a system, a pass maps its kinds in the order its code
    // lists them, the one place they are listed (pass 4 its mates in the
    // order of the joint-kind table, zan/JointKinds.def).

    // Pass 1, KorvoToZanMapperPass1.cpp: one assembly per system at its local transform; the materials.
    zanSDK::AssemblyRef mapSystemPass1(const std::shared_ptr<Korvo::Physics3D::System>& system);
    // Pass 2, KorvoToZanMapperPass2.cpp: what the later passes attach to.
    void mapSystemPass2(const std::shared_ptr<Korvo::Physics3D::System>& system, const zanSDK::AssemblyRef& assembly);
    // Pass 3, KorvoToZanMapperPass3.cpp: the tracks of the track systems, each in its owner's assembly.
    void mapSystemPass3(const std::shared_ptr<Korvo::Physics3D::System>& system, const zanSDK::AssemblyRef& assembly);
    // Pass 4, KorvoToZanMapperPass4.cpp: what joins, drives, touches or watches the bodies.
    void mapSystemPass4(const std::shared_ptr<Korvo::Physics3D::System>& system, const zanSDK::AssemblyRef& assembly);
    // Pass 5, KorvoToZanMapperPass5.cpp: motors, ranges and springs onto the joints of their mates
    // or onto joints of their own; 1-D velocity motors on their units.
    void mapSystemPass5(const std::shared_ptr<Korvo::Physics3D::System>& system, const zanSDK::AssemblyRef& assembly);

private:
    // ----- MapperMemberWalk.h: how every pass walks a system -----
    // Each building block runs guarded, so that what it throws is reported
    // at its object.
    template <typename Block>
    void guarded(const Korvo::Core::Object& object, Block&& block);
    template <typename T, typename Map>
    void forEachValue(const Korvo::Core::Object& owner, Map&& map);
    template <typename T, typename Map>
    void forEachEntry(const Korvo::Core::Object& owner, Map&& map);
    template <typename Visit>
    void forEachMemberSystem(const Korvo::Physics3D::System& system, Visit&& visit);

    // ----- KorvoToZanMapperPass4.cpp: the steps of pass 4 -----
    // The mates of one kind, with slack when the mate's slack is of the
    // kind's constant class; the actuators of one kind; one observer frame
    // per observed connector name.
    template <typename Mate, typename ConstantSlack, typename PlainMap, typename SlackMap>
    void mapMates(const Korvo::Physics3D::System& system, const zanSDK::AssemblyRef& assembly, PlainMap plain,
                  SlackMap withSlack);
    template <typename Actuator>
    void collectActuators(const Korvo::Physics3D::System& system);
    void mapObservedConnector(const std::shared_ptr<Korvo::Physics3D::Charges::MateConnector>& connector,
                              const zanSDK::AssemblyRef& assembly);
    // The drive-train units of the system onto the power line.
    void mapDriveTrainUnits(const Korvo::Physics3D::System& system);

    // ----- KorvoToZanMapperPass5.cpp: the steps of pass 5 -----
    // An interaction onto the controller of the joint of its mate (the
    // joint's own while free, else a secondary one on the joint's angle), or
    // onto a joint of its own. The values of a motor, range or spring the
    // engine cannot take are reported (value checks) and the interaction is
    // not mapped.
    bool checkEfforts(const Korvo::Physics::Interactions::Interaction1DOF& interaction);
    bool checkRangeEnds(const Korvo::Physics3D::Interactions::RangeInteraction1DOF& range);
    template <typename Motor>
    bool checkMotor(const Motor& motor);
    template <typename Joint, typename Mate, typename Motor>
    void mapMotor(const std::shared_ptr<Motor>& motor, const zanSDK::AssemblyRef& assembly,
                  zan::Constraint2DOF::DOF dof, zan::Angle::Type angleType, const std::string& key,
                  const Korvo::Physics3D::System& system);
    template <typename Joint, typename Mate>
    void mapRange(const std::shared_ptr<Korvo::Physics3D::Interactions::RangeInteraction1DOF>& range,
                  const zanSDK::AssemblyRef& assembly, zan::Constraint2DOF::DOF dof, zan::Angle::Type angleType,
                  const std::string& key, const Korvo::Physics3D::System& system);
    template <typename Joint, typename Mate, typename Spring>
    void mapSpring(const std::shared_ptr<Spring>& spring, const zanSDK::AssemblyRef& assembly,
                   zan::Constraint2DOF::DOF dof, zan::Angle::Type angleType, const std::string& key,
                   const Korvo::Physics3D::System& system);
    template <typename Slot, typename Joint, typename Mate, typename Interaction, typename Enable, typename Append>
    void attachToJoint(const std::shared_ptr<Interaction>& interaction, const zanSDK::AssemblyRef& assembly,
                       zan::Constraint2DOF::DOF dof, const std::string& key, const Korvo::Physics3D::System& system,
                       Enable&& enable, Append&& append);
    // A secondary controller named after the interaction on the joint's
    // first angle of the type; without such an angle an error-level log
    // record in the operation's name.
    void appendVelocityMotorInteraction(zan::Constraint& joint, zan::Angle::Type angleType,
                                        const Korvo::Physics3D::Interactions::VelocityMotor& motor);
    template <typename Motor>
    void appendEffortMotorInteraction(zan::Constraint& joint, zan::Angle::Type angleType, const Motor& motor);
    void appendRangeInteraction(zan::Constraint& joint, zan::Angle::Type angleType,
                                const Korvo::Physics3D::Interactions::RangeInteraction1DOF& range);
    template <typename Spring>
    void appendSpringInteraction(zan::Constraint& joint, zan::Angle::Type angleType, const Spring& spring);
    // With a debug mesh: a sensor geometry at the range's first connector
    // on whose body the range's sector is drawn.
    void drawRange(const Korvo::Physics3D::Interactions::RangeInteraction1DOF& range);
    template <typename Spring>
    static void enableSpringInteraction(zan::LockController& controller, const Spring& spring);

public:
    // ===== 3. The building blocks, one source each =====

    // ----- KorvoToZanMapperBodies.cpp: rigid bodies, mass properties, motion control -----
    // Bodies for the entry and pass 2; kinematic locks and motion control
    // for pass 4. A body whose pose, velocity or mass the engine cannot take
    // is reported (value checks) and gives no engine body.
    zan::RigidBodyRef mapBody(const Korvo::Physics3D::Bodies::RigidBody& body);
    bool checkBody(const Korvo::Physics3D::Bodies::RigidBody& body);
    // The mass properties the model gives; what it leaves is generated from
    // the geometries the engine body holds already. Mass properties the
    // engine cannot integrate are reported at the inertia's member.
    bool mapMassProperties(const zan::RigidBodyRef& engine_body, const Korvo::Physics3D::Bodies::Inertia& inertia,
                           const Korvo::Physics3D::Transform& cm_transform);
    bool checkIntegrable(const zan::MassProperties& massProperties, const Korvo::Physics3D::Bodies::Inertia& inertia);
    // The body's cached shapes and contact geometries onto the engine body.
    void mapBodyGeometries(const Korvo::Physics3D::Bodies::RigidBody& body, zan::RigidBody& engineBody);
    void mapVelocities(zan::RigidBody* engine_body, const Korvo::Physics3D::Bodies::RigidBodyKinematics& kinematics);
    zan::MergedBodyRef mapKinematicLock(const Korvo::Physics::KinematicLock& lock);
    void setMotionControl(const Korvo::Core::Any& entry);

    // ----- KorvoToZanMapperTerrain.cpp: terrains, for pass 2 -----
    // The terrain's engine grid goes into the simulation; the returned body,
    // named after the terrain with "_RigidBody", carries its geometry. A
    // terrain of no elements, of more corner points than one height field
    // holds, or whose element size, depth or pose the engine cannot take, is
    // reported and gives nothing (null).
    zan::RigidBodyRef mapTerrain(const std::shared_ptr<Korvo::Terrain::Terrain>& terrain);
    bool checkTerrain(const Korvo::Terrain::Terrain& terrain);

    // ----- KorvoToZanMapperGeometries.cpp: contact geometries, cached shapes, materials -----
    // Materials for passes 1 and 3, geometries for pass 2 and mapBody.
    zanCollide::GeometryRefVector mapObjectGeometries(const Korvo::Core::Object& object);
    zanCollide::GeometryRef handleCachedShapes(std::shared_ptr<Korvo::Physics3D::Charges::ContactGeometry> geometry,
                                               std::string uuid);
    void mapGeometry(const Korvo::Physics3D::Charges::ContactGeometry& geometry,
                     const zanCollide::GeometryRef& zanGeometry);
    void findAndMapMaterialInGeometry(std::shared_ptr<Korvo::Physics3D::Charges::ContactGeometry> geometry);
    zan::MaterialRef mapMaterial(const std::shared_ptr<Korvo::Physics::Charges::Material>& material);

    // ----- KorvoToZanMapperShapes.cpp: collision shapes, for mapObjectGeometries -----
    // Each returns a new geometry, without shape when a mesh cannot be built.
    zanCollide::GeometryRef mapBox(const Korvo::Physics3D::Charges::Box& box);
    zanCollide::GeometryRef mapCylinder(const Korvo::Physics3D::Charges::Cylinder& cylinder);
    zanCollide::GeometryRef mapCapsule(const Korvo::Physics3D::Charges::Capsule& capsule);
    zanCollide::GeometryRef mapSphere(const Korvo::Physics3D::Charges::Sphere& sphere);
    zanCollide::GeometryRef mapConvex(const Korvo::Physics3D::Charges::ConvexMesh& convex);
    zanCollide::GeometryRef mapTriMesh(const Korvo::Physics3D::Charges::TriMesh& mesh);
    zanCollide::GeometryRef mapExternalTriMeshGeometry(
        const Korvo::Physics3D::Charges::ExternalTriMeshGeometry& mesh);

private:
    // A shape-less geometry after a failed mesh.
    zanCollide::GeometryRef finishGeometry(zanCollide::Shape* shape,
                                           const Korvo::Physics3D::Charges::ContactGeometry& geometry);

public:
    // ----- KorvoToZanMapperDriveTrain.cpp: drive-train units -----
    // Rotational bodies become power-line units (pass 2); gears,
    // differentials and torque converters become connectors wired to the
    // units of their charges' owners, an engine a unit behind a gear of
    // ratio 1 (pass 4); 1-D velocity motors become velocity constraints
    // (pass 5). A charge whose owner has no unit is reported as error 2 at
    // the member `key` of `system`; the result is returned all the same. A
    // gear of stiffness 0 transmits no torque (force range (0, 0)) rather
    // than dividing by zero. Values the engine cannot take (an inertia,
    // ratio, stiffness, throttle, engine figure, table value or speed) are
    // reported and give no unit, connector or constraint (null).
    zanPowerLine::UnitRef mapRotationalBody(const std::shared_ptr<Korvo::Physics1D::Bodies::RotationalBody>& body);
    // A finite ratio other than 0.
    bool checkRatio(const Korvo::Core::Object& object, const std::string& member, double ratio);
    zanDriveTrain::HolonomicGearRef mapGear(const Korvo::DriveTrain::Gear& gear, const std::string& key,
                                            const Korvo::Physics3D::System& system);
    zanDriveTrain::DifferentialRef mapDifferential(const std::shared_ptr<Korvo::DriveTrain::Differential>& differential,
                                                   const std::string& key, const Korvo::Physics3D::System& system);
    zanDriveTrain::TorqueConverterRef mapTorqueConverter(
        const std::shared_ptr<Korvo::DriveTrain::EmpiricalTorqueConverter>& converter, const std::string& key,
        const Korvo::Physics3D::System& system);
    zanDriveTrain::CombustionEngineRef mapCombustionEngine(
        const std::shared_ptr<Korvo::DriveTrain::CombustionEngine>& engine, const std::string& key,
        const Korvo::Physics3D::System& system);
    // Null, without a report, when the motor's first charge leads to no
    // rotational unit.
    zanDriveTrain::VelocityConstraintRef map1DRotationalVelocityMotor(
        const Korvo::Physics1D::Interactions::RotationalVelocityMotor& motor);

private:
    // The power-line unit of the body that holds a 1-D connector, or null.
    // With `shaftSide`, only a drive-train shaft counts, and the side is 0
    // for the shaft's input connector and 1 for any other.
    zanPowerLine::Unit* unitOfConnector(const std::shared_ptr<Korvo::Core::Object>& connector) const;
    zanPowerLine::Unit* shaftUnitOfConnector(const std::shared_ptr<Korvo::Core::Object>& connector,
                                             zanPowerLine::Side& shaftSide) const;
    // Names the connector after the mate and joins the shafts of the mate's
    // first `count` charges to it, the first on its input side and the
    // others on its output side, each facing it with the side of its
    // connector. Unless every charge leads to a shaft with a unit, nothing
    // is joined and error 2 is reported at the member `key` of `system`.
    void connectShafts(zanPowerLine::Connector& connector, const Korvo::Physics1D::Interactions::Mate& mate,
                       std::size_t count, const std::string& key, const Korvo::Physics3D::System& system);

public:
    // ----- KorvoToZanMapperTracks.cpp: tracks, for pass 3 -----
    // A track is built only for a fixed-link-count belt; the supported
    // wheels' bodies are moved by the wheel transforms, and with a box link
    // description every node gets its box and mass as the engine reports
    // it. Faults are logged only.
    zanVehicle::TrackRef mapTrackSystem(const std::shared_ptr<Korvo::Vehicles::Tracks::System>& system);

private:
    void addTrackWheel(zanVehicle::Track& track, const std::shared_ptr<Korvo::Vehicles::Tracks::RoadWheel>& wheel);
    void mapTrackLinks(zanVehicle::Track& track, const Korvo::Vehicles::Tracks::BoxLinkDescription& description,
                       double width, double height);

public:
    // ----- KorvoToZanMapperTrackAnnotations.cpp: a track's "zan_" tuning -----
    void mapTrackAnnotations(const std::shared_ptr<Korvo::Vehicles::Tracks::System>& system, zanVehicle::Track* track);

private:
    // ----- KorvoToZanMapperPlacement.cpp: moving a mapped body -----
    // For track wheels (pass 3) and suction cups (pass 4): moves the body by
    // the transform of the system that holds it (the transform on the left),
    // unless the body already hangs below that system's assembly, whose
    // frame places it so.
    void placeBodyBySystem(zan::RigidBody& body, const std::shared_ptr<Korvo::Physics3D::System>& system,
                           const zan::AffineMatrix4x4& transform);

public:
    // ----- KorvoToZanMapperConnectors.cpp: mate connectors and observer frames, for pass 4 -----
    zan::ref_ptr<zan::Frame> mapMateConnector(const std::shared_ptr<Korvo::Physics3D::Charges::MateConnector>& connector);
    zan::ObserverFrameRef mapMateConnectorToObserverFrame(
        const std::shared_ptr<Korvo::Physics3D::Charges::MateConnector>& connector);

    // ----- KorvoToZanMapperJoints.cpp: mates as joints, for pass 4 -----
    // Between the engine bodies of the mate's first two connectors; `key` is
    // the mate's member name in `system`, where a mate without any body is
    // reported.
    zan::ref_ptr<zan::Hinge> mapHinge(const std::shared_ptr<Korvo::Physics3D::Interactions::Hinge>& hinge,
                                      const std::string& key, const Korvo::Physics3D::System& system);
    zan::ref_ptr<zan::SlackHingeJoint> mapSlackHinge(const std::shared_ptr<Korvo::Physics3D::Interactions::Hinge>& hinge,
                                                     const std::string& key, const Korvo::Physics3D::System& system);
    zan::ref_ptr<zan::Prismatic> mapPrismatic(
        const std::shared_ptr<Korvo::Physics3D::Interactions::Prismatic>& prismatic, const std::string& key,
        const Korvo::Physics3D::System& system);
    zan::ref_ptr<zan::SlackPrismaticJoint> mapSlackPrismatic(
        const std::shared_ptr<Korvo::Physics3D::Interactions::Prismatic>& prismatic, const std::string& key,
        const Korvo::Physics3D::System& system);
    zan::ref_ptr<zan::CylindricalJoint> mapCylindrical(
        const std::shared_ptr<Korvo::Physics3D::Interactions::Cylindrical>& cylindrical, const std::string& key,
        const Korvo::Physics3D::System& system);
    zan::ref_ptr<zan::SlackCylindricalJoint> mapSlackCylindrical(
        const std::shared_ptr<Korvo::Physics3D::Interactions::Cylindrical>& cylindrical, const std::string& key,
        const Korvo::Physics3D::System& system);
    zan::ref_ptr<zan::LockJoint> mapLock(const std::shared_ptr<Korvo::Physics3D::Interactions::Lock>& lock,
                                         const std::string& key, const Korvo::Physics3D::System& system);
    zan::ref_ptr<zan::SlackLockJoint> mapSlackLock(const std::shared_ptr<Korvo::Physics3D::Interactions::Lock>& lock,
                                                   const std::string& key, const Korvo::Physics3D::System& system);
    // The joint of one engine type between the interaction's connectors,
    // switched on by its `enabled`, with its annotated solve type; pass 5
    // builds its joints of their own with it too. A mate is recorded under
    // its first charge. Null, reported, when a connector's value cannot be
    // taken, a connector is on a rigid body without engine body, or both
    // connectors are on one body; each mate mapper then returns null too.
    template <typename JointRef, typename Joint>
    JointRef mapInteraction(const std::shared_ptr<Korvo::Physics::Interactions::Interaction>& interaction,
                            const std::string& key, const Korvo::Physics3D::System& system);

private:
    // One side of a joint from the interaction's charges; a mate's joint,
    // named after the mate and recorded by the free axes of its kind
    // (JointKindOf.h).
    template <typename Joint, typename Mate>
    zan::ref_ptr<Joint> mateJoint(const std::shared_ptr<Mate>& mate, const std::string& key,
                                  const Korvo::Physics3D::System& system);
    struct JointSide;
    void placeWorldSide(const Korvo::Physics::Interactions::Interaction& interaction, const JointSide& world,
                        const JointSide& other);
    JointSide jointSide(const std::vector<std::shared_ptr<Korvo::Physics::Charges::Charge>>& charges,
                        std::size_t index) const;
    // The connectors' values, and two different bodies (or one and the
    // world), checked and reported as values; false when the joint must
    // not be built.
    bool checkJointSides(const Korvo::Physics::Interactions::Interaction& interaction, const JointSide& first,
                         const JointSide& second);

public:
    // ----- KorvoToZanMapperJointProperties.cpp: joint friction, for pass 4 -----
    // The row-wise regularization is in JointRegularization.h.
    static void mapConstraintFriction(zan::FrictionController& controller,
                                      const std::shared_ptr<Korvo::Physics::Interactions::Friction::DefaultFriction>& friction);
    static void mapHingeFriction(zan::Hinge& joint, const std::shared_ptr<Korvo::Physics3D::Interactions::Hinge>& hinge);
    static void mapPrismaticFriction(zan::Prismatic& joint, const Korvo::Physics3D::Interactions::Prismatic& prismatic);
    static void mapCylindricalFriction(zan::CylindricalJoint& joint,
                                       const std::shared_ptr<Korvo::Physics3D::Interactions::Cylindrical>& cylindrical);

    // ----- KorvoToZanMapperActuators.cpp: actuators, after the passes -----
    // Every hinge and prismatic actuator pass 4 met becomes an actuator unit
    // on its mate's joint, added to the power line and connected to the unit
    // of its 1-D connector's owner. Faults are logged only.
    void mapActuators();

    // ----- KorvoToZanMapperUnreadMembers.cpp: what the simulation does not use, after the passes -----
    // Warns once per member and mapping where the model text sets a member
    // that the simulation does not use (breakableness, a viscous friction,
    // the torque converter's oil, size and lock-up, a 1-D body's initial
    // state, ...), where a joint's initial value was not applied (its bodies
    // are placed by the model), and where a body's initial velocities meet a
    // rotated system, whose rotation does not turn them.
    void warnOfUnreadMembers(const Korvo::Core::Object& root);

    // ----- KorvoToZanMapperContacts.cpp: surface contact models, for pass 4 -----
    void mapSurfaceContactDefinition(const std::shared_ptr<Korvo::Physics::Interactions::SurfaceContact::Model>& model);

private:
    // The friction model of a dry friction; an oriented one follows the
    // frame of its reference body or geometry.
    zan::FrictionModelRef makeFrictionModel(const Korvo::Physics::Interactions::Friction::DefaultDryFriction& friction,
                                            bool approximate);
    zan::FrictionModelRef orientedModel(const Korvo::Physics::Interactions::Friction::DefaultDryFriction& friction,
                                        const zan::Frame* reference, bool unmapped, bool isCone, bool approximate);

public:
    // ----- KorvoToZanMapperCollisionGroups.cpp: collision groups -----
    // Groups for pass 4; the disabled pairs after the passes.
    void mapCollisionGroup(const Korvo::Simulation::CollisionGroup& group);
    void mapSystemToCollisionGroup(const std::shared_ptr<Korvo::Physics3D::System>& system,
                                   const Korvo::Simulation::CollisionGroup& group);
    void mapBodyToCollisionGroup(const Korvo::Physics3D::Bodies::Body& body,
                                 const Korvo::Simulation::CollisionGroup& group);
    void mapGeometryToCollisionGroup(const Korvo::Physics3D::Charges::ContactGeometry& geometry,
                                     const Korvo::Simulation::CollisionGroup& group);
    void disableCollisionPairs(const Korvo::Core::Object& object);

    // ----- KorvoToZanMapperVacuumGrippers.cpp: vacuum grippers, for pass 4 -----
    // One engine suction gripper, named after the gripper, for every holder
    // body of its cups that has an engine body, in the order the cups list
    // the holders; each with a vacuum system of its own (the constant
    // system's level, or 0.5) and the cups mounted on that holder. The
    // caller adds them to the assembly, but for a gripper whose holder lies
    // in another assembly of the system tree, which goes into that one.
    std::vector<zanModel::SuctionGripperRef> mapVacuumGripper(
        const std::shared_ptr<Korvo::Robotics::EndEffectors::VacuumGripper>& gripper,
        const zanSDK::AssemblyRef& assembly);
    zanSDK::AssemblyRef assemblyHoldingHolder(const Korvo::Core::Object& holder, const zan::RigidBody* body,
                                              const zanSDK::AssemblyRef& assembly);

    // ----- KorvoToZanMapperSuctionCups.cpp: suction cups, for the vacuum grippers -----
    // An engine cup on the cup's body, or none when that body is not mapped.
    // A six-degree-of-freedom cup whose geometry has a triangle mesh also
    // gets a mesh deformer between its body and its gripper and a state
    // toggler between its collapsed and resting joints, both among the event
    // listeners; it gets neither, with a warning, when its gripper body or
    // joints are not mapped. Nothing is reported.
    zanModel::SuctionCupRef mapSuctionCup(const std::shared_ptr<Korvo::Robotics::EndEffectors::SuctionCup>& cup,
                                          zanModel::VacuumSystem* vacuumSystem);

    // ----- KorvoToZanMapperShovel.cpp: terrain shovels, for pass 4 -----
    // An engine shovel on the shovel's body, added to every terrain of the
    // simulation.
    void mapShovel(const Korvo::Terrain::Shovel& shovel);

    // ----- KorvoToZanMapperControllers.cpp: motor, range and spring controllers, for pass 5 -----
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

    // ----- KorvoToZanMapperDebugRendering.cpp: joint debug rendering, for passes 2, 4 and 5 -----
    // Only while `debug_tnc_path` names a marker mesh: a frame becomes the
    // mesh at half size, a sensor geometry on the body (at the frame unless
    // `at_body_origin`); a range of a rotational joint becomes spiral wedges
    // of at most half a turn each on the given geometry of a body. The
    // drawing is bounded: a wedge has at most MAX_SPIRAL_STEPS + 3 points
    // and a range draws at most MAX_RANGE_WEDGES wedges, its first turns.
    static constexpr std::uint64_t MAX_SPIRAL_STEPS = 360;
    static constexpr std::size_t MAX_RANGE_WEDGES = 16;
    void debugRenderFrame(zan::RigidBody& body, const zan::Frame& frame, bool at_body_origin);
    // A wedge from `start` to `end` (radians, start below end); null when
    // the span is not positive or the wedge has no volume.
    static zan::ref_ptr<zanCollide::Convex> generateConvexSpiralCake(double start, double end);
    void debugRenderRange(zanCollide::Geometry* geometry, double a, double b);

    // ----- KorvoToZanMapperErrors.cpp: error positions, for every block -----
    // Reports `code` at the declaration of the member `key` of the system's
    // model, with the source id of the document that declares it.
    void reportErrorFromKey(const std::string& key, unsigned long code, const Korvo::Physics3D::System& system);

private:
    // At the name of the object's model declaration; at the member
    // declaration under which the object stands in its owner's model; at a
    // named member of the object's own model. Where the declaration cannot
    // be found the report is made at line 0, column 0.
    // A note, where given, goes under the message (Korvo::ErrorNote).
    void reportAtDeclaration(unsigned long code, const Korvo::Core::Object& object,
                             const std::optional<Korvo::ErrorNote>& note = std::nullopt);
    void reportAtMember(unsigned long code, const Korvo::Core::Object& object,
                        const std::optional<std::string>& parameter = std::nullopt,
                        const std::optional<Korvo::ErrorNote>& note = std::nullopt);
    void reportAtOwnMember(unsigned long code, const Korvo::Core::Object& object, const std::string& member);
    void report(unsigned long code, std::size_t line, std::size_t column,
                const std::optional<std::string>& parameter = std::nullopt,
                const std::optional<Korvo::ErrorNote>& note = std::nullopt);
    // A note at the place where the model text sets the member of the
    // object (see findValueText); none when the text sets it nowhere.
    std::optional<Korvo::ErrorNote> noteAtValue(const Korvo::Core::Object& object, const std::string& member,
                                                const std::string& text) const;
    // The note of a mesh file that does not exist: where its path is
    // written, as written (for a robot description, the file's own name
    // and the folder it is taken relative to) and what it resolves to.
    std::optional<Korvo::ErrorNote> missingMeshNote(const Korvo::Core::Object& mesh, const std::string& path) const;

    // ----- KorvoToZanMapperValueChecks.cpp: values the engine cannot take, for every block -----
    // Each reports such a value as an error naming the member and the value
    // (reportValue), and returns false; the caller then builds nothing for
    // the object. The error stands where the model text of the load sets the
    // member, else where it declares the object or its nearest owner.
    Korvo::VarAssignPtr findValueText(const Korvo::Core::Object& object, const std::string& member) const;
    // True when the model text of the load assigns the member, or anything
    // within it.
    bool setsInModelText(const Korvo::Core::Object& object, const std::string& member) const;
    void reportValue(unsigned long code, const Korvo::Core::Object& object, const std::string& member,
                     const std::string& value);
    bool checkFinite(const Korvo::Core::Object& object, const std::string& member, double value);
    bool checkFinite(const Korvo::Core::Object& object, const std::string& member,
                     const std::shared_ptr<Korvo::Math::Vec3>& value);
    // Above 0 and at most `most`.
    bool checkPositive(const Korvo::Core::Object& object, const std::string& member, double value,
                       double most = zan::RealMax);
    // A length as the engine takes it (zan::isLength), one or each of three.
    bool checkLength(const Korvo::Core::Object& object, const std::string& member, double value);
    bool checkLengths(const Korvo::Core::Object& object, const std::string& member,
                      const std::shared_ptr<Korvo::Math::Vec3>& value);
    bool checkNotNegative(const Korvo::Core::Object& object, const std::string& member, double value);
    bool checkWithin(const Korvo::Core::Object& object, const std::string& member, double value, double least,
                     double most);
    // Finite and at most zan::MaxSpeed in size.
    bool checkSpeed(const Korvo::Core::Object& object, const std::string& member, double value);
    bool checkVelocity(const Korvo::Core::Object& object, const std::string& member,
                       const std::shared_ptr<Korvo::Math::Vec3>& value);
    // Finite and not the zero vector.
    bool checkDirection(const Korvo::Core::Object& object, const std::string& member,
                        const std::shared_ptr<Korvo::Math::Vec3>& value);
    // A stiffness, damping or relaxation time that is finite and not
    // negative; for a family of a mate (deformation, damping), each axis.
    bool checkElasticity(const std::shared_ptr<Korvo::Core::Object>& property);
    // A finite position and a finite rotation of length above 0.
    bool checkPose(const Korvo::Core::Object& object, const std::string& member,
                   const std::shared_ptr<Korvo::Math::AffineTransform>& pose);

    // ===== 4. The tables =====
    // Keyed by the identity of the model object; each keeps the first entry
    // for a key (charge_to_mate keeps every entry), never changes on a
    // lookup, is walked in insertion order and is never cleared, so a second
    // mapObject call finds what the first recorded. Tests record entries
    // through KorvoToZanMapperTestAccess.
    friend struct KorvoToZanMapperTestAccess;

    template <typename Key, typename Engine>
    using IdentityMap = Korvo::Internal::InsertionOrderedMap<std::shared_ptr<Key>, zan::ref_ptr<Engine>>;

    // Given at construction. Held: a mapper (and the load result that keeps
    // it) outlives no simulation it maps for.
    zan::ref_ptr<zanSDK::Simulation> simulation;
    // Replaced by every mapObject call; pass 2 adds the rotational units,
    // pass 4 the drive-train units, the entry the actuators.
    zanPowerLine::PowerLineRef power_line;
    std::string source_id;
    std::shared_ptr<Korvo::ErrorReporter> error_reporter;
    std::shared_ptr<ZanCache> zan_cache;
    std::string debug_tnc_path;
    // Each walked object's members, listed once per mapObject call (MapperMemberWalk.h).
    MemberLists member_lists;
    // Written by pass 4; read by the entry (mapActuators).
    Internal::IdentitySet<Korvo::Core::Object> actuators;
    // Written by pass 4 (suction cups); read by the entry, which adds them to
    // the simulation, and by getEventListeners.
    zan::Vector<zanSDK::EventListenerRef> event_listeners;
    // Written by pass 1; read by passes 2 to 5 (member systems), 3 (track
    // owners) and 4 (collision groups, suction cups).
    IdentityMap<Korvo::Physics3D::System, zanSDK::Assembly> system_to_assembly;
    // Written by pass 2 (and the entry for a rigid-body root); read by
    // passes 2 to 5.
    IdentityMap<Korvo::Core::Object, zan::RigidBody> object_to_rigid_body;
    // Written by pass 4 (mates); read by pass 4 (suction cups) and the entry
    // (actuators).
    IdentityMap<Korvo::Core::Object, zan::Constraint> object_to_constraint;
    // Written by pass 2; read by pass 4 (oriented friction, suction cups).
    IdentityMap<Korvo::Core::Object, zanCollide::Geometry> object_to_geometry;
    // Written by pass 2; read by passes 4 and 5 and the entry (actuators).
    IdentityMap<Korvo::Core::Object, zanPowerLine::Unit> object_to_unit;
    // Written by passes 1 and 3, which make each material once; read by
    // passes 1 to 4.
    IdentityMap<Korvo::Physics::Charges::Material, zan::Material> material_to_zan_material;
    // The assembly frames of the systems. Written by pass 1; read by passes
    // 4 and 5 (mate connectors).
    IdentityMap<Korvo::Core::Object, zan::Frame> object_to_frame;
    // Written by pass 2; read by getZanTerrainFor.
    IdentityMap<Korvo::Core::Object, zanTerrain::Terrain> object_to_terrain;
    // Written by pass 3; read by getTracks.
    zan::Vector<zanVehicle::TrackRef> tracks;
    // Written by pass 4; read by pass 5 and the unread-member warnings.
    IdentityMap<Korvo::Physics3D::Interactions::Mate, zan::Constraint1DOF> mate_to_constraint_1dof;
    IdentityMap<Korvo::Physics3D::Interactions::Mate, zan::Constraint2DOF> mate_to_constraint_2dof;
    // Written and read by pass 5 only; asked whether it holds a controller,
    // never walked.
    std::unordered_set<zan::ElementaryConstraint*> enabled_elementary_constraints;
    // Written by pass 4; read by pass 5.
    Internal::IdentityMultimap<Korvo::Physics::Charges::Charge, std::shared_ptr<Korvo::Physics3D::Interactions::Mate>>
        charge_to_mate;
    // The model text's assignments by target path, filled as the value
    // checks and the unread-member warnings ask for each model.
    Internal::AssignmentIndex assignments;
    // Set when a building block of the current mapObject call threw.
    bool block_failed = false;
};

}  // namespace KorvoZan
