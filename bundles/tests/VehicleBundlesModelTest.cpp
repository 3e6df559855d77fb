// Models of the DriveTrain, Simulation, Vehicles, Terrain and Visuals bundles
// loaded through the loading API with bundles/ as the bundle path: the values
// a model sets, the bundle defaults of what it leaves out, and every type
// with its defaults alone.

#include <gtest/gtest.h>

#include <algorithm>

#include "bundles/DriveTrain/DriveTrain.h"
#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Simulation/Simulation.h"
#include "bundles/Terrain/Terrain.h"
#include "bundles/Vehicles/Vehicles.h"
#include "bundles/Visuals/Visuals.h"
#include "bundles/tests/EveryTypeLoads.h"
#include "bundles/tests/TrackWheels.h"

namespace {

using Korvo::Core::Any;
using Korvo::Core::Object;
using KorvoBundleTest::member;
namespace P3 = Korvo::Physics3D;
namespace DT = Korvo::DriveTrain;
namespace Tracks = Korvo::Vehicles::Tracks;
namespace Geometries = Korvo::Visuals::Geometries;
namespace Simulation = Korvo::Simulation;

// Loads text and fails on any diagnostic.
std::shared_ptr<Object> loadVehicle(const std::string& text) { return KorvoBundleTest::loadWithoutErrors(text).root; }

// The object at a dotted member path, as a T.
template <typename T>
std::shared_ptr<T> at(const std::shared_ptr<Object>& root, const std::string& path) {
    // The cast gives null when the object has another type, so a null result can mean a wrong type
    // as well as a missing object. The root must not be null, which is why the tests assert it
    // before the first lookup.
    return std::dynamic_pointer_cast<T>(root->getObject(path));
}

// A failed assertion leaves only this helper and the calling test carries on. The comparison is
// exact, so it suits values taken over from the model or from defaults, not computed ones.
void expectVec3(const std::shared_ptr<Korvo::Math::Vec3>& v, double x, double y, double z) {
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->x(), x);
    EXPECT_EQ(v->y(), y);
    EXPECT_EQ(v->z(), z);
}

// Checking w alone is enough for a unit quaternion: with w at 1 the other three parts must be
// zero.
void expectIdentity(const std::shared_ptr<Korvo::Math::AffineTransform>& transform) {
    ASSERT_NE(transform, nullptr);
    expectVec3(transform->position(), 0, 0, 0);
    ASSERT_NE(transform->rotation(), nullptr);
    EXPECT_EQ(transform->rotation()->w(), 1.0);
}

// Only the class tables of the five bundles under test are passed; Math and the Physics bundles
// are used by these models but not listed here.
TEST(VehicleBundlesModels, EveryTypeEvaluatesWithItsDefaults) {
    KorvoBundleTest::expectEveryTypeEvaluatesWithItsDefaults(
        {&DriveTrain_generated_classes(), &Simulation_generated_classes(), &Vehicles_generated_classes(),
         &Terrain_generated_classes(), &Visuals_generated_classes()},
        52);
}

// The wheel lines are spliced in straight after the belt because they are indented as members of
// track. The hinge that follows returns to four spaces and so belongs to Test again; it ties the
// chassis mount to the sprocket's centre connector.
TEST(VehicleBundlesModels, TrackedVehicleEvaluatesWithItsWheelsOnTheBelt) {
    auto root = loadVehicle(std::string(
                         "Test is Physics3D.System:\n"
                         "    chassis is Physics3D.Bodies.RigidBody:\n"
                         "        inertia.mass: 2000\n"
                         "        sprocket_mount is Physics3D.Charges.MateConnector:\n"
                         "            position: Math.Vec3.fromXYZ(1.5, -1, 0)\n"
                         "            main_axis: Math.Vec3.Y_AXIS()\n"
                         "    track is Vehicles.Tracks.System:\n"
                         "        initial_distance_tension: 0.002\n"
                         "        belt becomes Vehicles.Tracks.FixedLinkCountBelt:\n"
                         "            link_count: 80\n"
                         "            link_description becomes Vehicles.Tracks.BoxLinkDescription:\n"
                         "                width: 0.5\n") +
                     KorvoBundleTest::kTrackWheels +
                     "    sprocket_axle is Physics3D.Interactions.Hinge:\n"
                     "        charges: [chassis.sprocket_mount, track.sprocket.center_connector]\n");
    ASSERT_NE(root, nullptr);
    auto track = at<Tracks::System>(root, "track");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->initial_distance_tension(), 0.002);
    EXPECT_TRUE(track->isInitialized());

    // The model swaps the belt's type with "becomes", so the cast succeeds only if that
    // replacement took effect. The same holds for the link description below.
    auto belt = std::dynamic_pointer_cast<Tracks::FixedLinkCountBelt>(track->belt());
    ASSERT_NE(belt, nullptr);
    EXPECT_EQ(belt->link_count(), 80);
    auto links = std::dynamic_pointer_cast<Tracks::BoxLinkDescription>(belt->link_description());
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->width(), 0.5);
    // The model sets only the width; the height, the mass of 1 and the identity transform below
    // are defaults that must survive the change of type.
    EXPECT_EQ(links->height(), 0.05);
    ASSERT_NE(links->contact_geometry(), nullptr) << "a box to size every link";
    ASSERT_NE(links->variation(), nullptr);
    ASSERT_NE(links->inertia(), nullptr);
    EXPECT_EQ(links->inertia()->mass(), 1.0);
    expectIdentity(links->local_cm_transform());

    auto wheels = track->road_wheels();
    // The count is asserted because the lines below index up to 3.
    ASSERT_EQ(wheels.size(), 4u);
    // Pointers are compared, so the list must hold the very objects that are the track's members
    // and not copies of them.
    EXPECT_EQ(wheels[0], at<Object>(root, "track.sprocket"));
    EXPECT_EQ(wheels[3], at<Object>(root, "track.rear_roller"));
    // The casts ask for the general wheel types, which the rigid ones in the model must derive
    // from. They also confirm that the list keeps the written order.
    EXPECT_NE(std::dynamic_pointer_cast<Tracks::CylindricalSprocket>(wheels[0]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Tracks::CylindricalIdler>(wheels[1]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Tracks::CylindricalRoller>(wheels[2]), nullptr);

    auto sprocket = at<Tracks::RigidCylindricalSprocket>(root, "track.sprocket");
    ASSERT_NE(sprocket, nullptr);
    EXPECT_EQ(sprocket->radius(), 0.35);
    // The width is not in the model, so 0.4 is the default. It returns below as the height of the
    // body's cylinder, whose length runs along the wheel axis.
    EXPECT_EQ(sprocket->width(), 0.4);
    auto body = sprocket->body();
    ASSERT_NE(body, nullptr) << "a rigid wheel has its rigid body by default";
    ASSERT_NE(body->geometry(), nullptr);
    EXPECT_EQ(body->geometry()->radius(), 0.35) << "the wheel body's cylinder follows the wheel";
    EXPECT_EQ(body->geometry()->height(), 0.4);
    // The sprocket keeps the default axis +y, while the idler further down is turned to -y; the
    // two together cover an axis left alone and one that was set.
    expectVec3(sprocket->local_center_axis(), 0, 1, 0);
    auto hub = sprocket->center_connector();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->redirected_parent(), body) << "the centre connector stands for the wheel body";
    expectVec3(hub->main_axis(), 0, 1, 0);
    auto idler = at<Tracks::RigidCylindricalIdler>(root, "track.idler");
    ASSERT_NE(idler, nullptr);
    // Only the sprocket's radius is set in the wheel text, so the idler shows the default.
    EXPECT_EQ(idler->radius(), 0.3);
    {
        // The helper reports failures at its own lines, so the trace tells which block made the
        // call.
        SCOPED_TRACE("the centre connector and the wheel body's cylinder follow the wheel axis");
        expectVec3(idler->center_connector()->main_axis(), 0, -1, 0);
        auto turn = idler->body()->geometry()->local_transform()->rotation();
        ASSERT_NE(turn, nullptr);
        // Many half turns take +y to -y, so the test rotates the axis instead of comparing
        // quaternions. For a unit vector, y at -1 forces x and z to zero, and the small tolerance
        // allows for rounding in the rotation.
        auto axis = turn->rotate(Korvo::Math::Vec3::Y_AXIS());
        EXPECT_NEAR(axis->y(), -1.0, 1e-12);
        // This body is still the sprocket's, not the idler's. Its axis already lies along the
        // cylinder's own y, so no rotation is needed and w is exactly 1.
        EXPECT_EQ(body->geometry()->local_transform()->rotation()->w(), 1.0) << "unturned along y";
    }

    auto axle = at<P3::Interactions::Hinge>(root, "sprocket_axle");
    ASSERT_NE(axle, nullptr);
    ASSERT_EQ(axle->charges().size(), 2u);
    // The hinge must hold the same connector object that the sprocket exposes, in the second place
    // as written.
    EXPECT_EQ(axle->charges()[1], hub);
}

// The model is one chain: the engine drives engine_shaft, the gear passes it on to gearbox_shaft,
// the differential splits it to the two axles, and an actuator on each axle's output works on a
// hinge between chassis and wheel. The checks follow that order and end with the two signals.
TEST(VehicleBundlesModels, DriveTrainRunsFromEngineToHingeActuators) {
    auto root = loadVehicle(
        "Test is Physics3D.System:\n"
        "    engine_shaft is DriveTrain.Shaft\n"
        "    gearbox_shaft is DriveTrain.Shaft:\n"
        "        inertia.inertia: 0.2\n"
        "    left_axle is DriveTrain.Shaft\n"
        "    right_axle is DriveTrain.Shaft\n"
        "    engine is DriveTrain.CombustionEngine:\n"
        "        charges: [engine_shaft.input]\n"
        "        max_torque: 1200\n"
        "        initial_throttle: 0.2\n"
        "    gear is DriveTrain.Gear:\n"
        "        charges: [engine_shaft.output, gearbox_shaft.input]\n"
        "        ratio: 3.5\n"
        "    differential is DriveTrain.Differential:\n"
        "        charges: [gearbox_shaft.output, left_axle.input, right_axle.input]\n"
        "        drive_shaft: gearbox_shaft\n"
        "        left_axle_shaft: left_axle\n"
        "        right_axle_shaft: right_axle\n"
        "        gear_ratio: 4.1\n"
        "    chassis is Physics3D.Bodies.RigidBody:\n"
        "        left_mount is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(0, 1, 0)\n"
        "            main_axis: Math.Vec3.Y_AXIS()\n"
        "        right_mount is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(0, -1, 0)\n"
        "            main_axis: Math.Vec3.Y_AXIS()\n"
        "    left_wheel is Physics3D.Bodies.RigidBody:\n"
        "        hub is Physics3D.Charges.MateConnector:\n"
        "            main_axis: Math.Vec3.Y_AXIS()\n"
        "    right_wheel is Physics3D.Bodies.RigidBody:\n"
        "        hub is Physics3D.Charges.MateConnector:\n"
        "            main_axis: Math.Vec3.Y_AXIS()\n"
        "    left_hinge is Physics3D.Interactions.Hinge:\n"
        "        charges: [chassis.left_mount, left_wheel.hub]\n"
        "    right_hinge is Physics3D.Interactions.Hinge:\n"
        "        charges: [chassis.right_mount, right_wheel.hub]\n"
        "    left_drive is DriveTrain.HingeActuator:\n"
        "        connector_1d: left_axle.output\n"
        "        mate_3d: left_hinge\n"
        "    right_drive is DriveTrain.HingeActuator:\n"
        "        connector_1d: right_axle.output\n"
        "        mate_3d: right_hinge\n"
        "    throttle is DriveTrain.Signals.CombustionEngineThrottleInput:\n"
        "        combustion_engine: engine\n"
        "    gear_torque is DriveTrain.Signals.GearTorqueOutput:\n"
        "        gear: gear\n");
    ASSERT_NE(root, nullptr);
    auto engineShaft = at<DT::Shaft>(root, "engine_shaft");
    ASSERT_NE(engineShaft, nullptr);
    // The engine shaft sets no inertia and shows the default; the gearbox shaft overrides it with
    // 0.2, so both ways are covered.
    EXPECT_EQ(engineShaft->inertia()->inertia(), 1.0) << "a shaft is never massless";
    EXPECT_EQ(at<DT::Shaft>(root, "gearbox_shaft")->inertia()->inertia(), 0.2);

    auto engine = at<DT::CombustionEngine>(root, "engine");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->max_torque(), 1200.0);
    EXPECT_EQ(engine->initial_throttle(), 0.2);
    // Idle speed and displacement are not in the model, so these two are defaults standing beside
    // the values that were set.
    EXPECT_EQ(engine->idle_RPM(), 800.0);
    EXPECT_EQ(engine->displacement_volume(), 0.006);
    ASSERT_EQ(engine->charges().size(), 1u);
    EXPECT_EQ(engine->charges()[0], engineShaft->input());
    // The way from a connector back to its shaft matters further down, where the differential's
    // charges are told apart by their owners.
    EXPECT_EQ(engineShaft->input()->getOwner(), engineShaft) << "a connector leads to the shaft that declares it";

    auto gear = at<DT::Gear>(root, "gear");
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->ratio(), 3.5);
    // Only the sign is checked, as the model sets no stiffness and the exact default is not the
    // point here.
    EXPECT_GT(gear->stiffness(), 0.0);
    ASSERT_EQ(gear->charges().size(), 2u);
    EXPECT_EQ(gear->charges()[0], engineShaft->output());

    auto differential = at<DT::Differential>(root, "differential");
    ASSERT_NE(differential, nullptr);
    EXPECT_EQ(differential->gear_ratio(), 4.1);
    auto charges = differential->charges();
    // With exactly three charges and three different shafts that must each own one, no shaft can
    // appear twice.
    ASSERT_EQ(charges.size(), 3u);
    for (const auto* name : {"gearbox_shaft", "left_axle", "right_axle"}) {
        // The search goes by owner, so it accepts the charges in any order and does not say which
        // connector of the shaft is used.
        EXPECT_NE(std::find_if(charges.begin(), charges.end(),
                               [&](const auto& charge) { return charge->getOwner() == at<Object>(root, name); }),
                  charges.end())
            << name;
    }
    EXPECT_EQ(differential->left_axle_shaft(), at<DT::Shaft>(root, "left_axle"));

    // Member names are built from the side: "left" leads to left_drive, left_hinge and left_axle.
    // A mix-up between the sides would therefore fail the pointer comparisons.
    for (const auto* side : {"left", "right"}) {
        auto actuator = at<DT::HingeActuator>(root, std::string(side) + "_drive");
        ASSERT_NE(actuator, nullptr);
        EXPECT_EQ(actuator->mate_3d(), at<P3::Interactions::Hinge>(root, std::string(side) + "_hinge"));
        EXPECT_EQ(actuator->connector_1d(), at<DT::Shaft>(root, std::string(side) + "_axle")->output());
        EXPECT_TRUE(actuator->isInitialized());
    }

    auto throttle = at<DT::Signals::CombustionEngineThrottleInput>(root, "throttle");
    ASSERT_NE(throttle, nullptr);
    EXPECT_EQ(throttle->combustion_engine(), engine);
    // The expected type codes are read from a default-made object. The model gives neither signal
    // a type, so each signal type must bring its own: a percentage for the throttle, a
    // one-dimensional torque for the gear.
    Korvo::Physics::Signals::InputOutputType codes;
    EXPECT_EQ(throttle->type(), codes.Percentage());
    auto torque = at<DT::Signals::GearTorqueOutput>(root, "gear_torque");
    ASSERT_NE(torque, nullptr);
    EXPECT_EQ(torque->gear(), gear);
    EXPECT_EQ(torque->type(), codes.Torque1D());
}

// The dotted line for the ground reaches through kinematics and local_transform to set one
// coordinate, so the objects on the way must exist by default.
TEST(VehicleBundlesModels, TerrainAndShovelTakeTheValuesSetAndDefaultTheRest) {
    auto root = loadVehicle(
        "Test is Physics3D.System:\n"
        "    ground is Terrain.Terrain:\n"
        "        num_elements_x: 200\n"
        "        element_size: 0.05\n"
        "        kinematics.local_transform.position.z: -1\n"
        "    bucket is Physics3D.Bodies.RigidBody:\n"
        "        inertia.mass: 300\n"
        "    shovel is Terrain.Shovel:\n"
        "        body: bucket\n"
        "        cutting_direction: Math.Vec3.fromXYZ(0, 0, -1)\n");
    ASSERT_NE(root, nullptr);
    auto ground = at<Korvo::Terrain::Terrain>(root, "ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->num_elements_x(), 200);
    // Only the x count was set to 200; y stays at its default of 100, so the two counts are
    // independent.
    EXPECT_EQ(ground->num_elements_y(), 100);
    EXPECT_EQ(ground->element_size(), 0.05);
    EXPECT_EQ(ground->max_depth(), 1.0);
    ASSERT_NE(ground->kinematics(), nullptr);
    // Setting z alone must leave x and y at zero.
    expectVec3(ground->kinematics()->local_transform()->position(), 0, 0, -1);

    auto shovel = at<Korvo::Terrain::Shovel>(root, "shovel");
    ASSERT_NE(shovel, nullptr);
    // The shovel refers to the bucket by name and must end up with that same body object, not one
    // of its own.
    EXPECT_EQ(shovel->body(), at<P3::Bodies::RigidBody>(root, "bucket"));
    expectVec3(shovel->cutting_direction(), 0, 0, -1);
    ASSERT_NE(shovel->top_edge(), nullptr);
    // The edges are left out of the model, so these are the default shovel: a top edge running
    // from y = -0.5 to 0.5 at height 0.5, and a cutting edge that starts at x = 0.5 and height 0.
    expectVec3(shovel->top_edge()->start(), 0, -0.5, 0.5);
    expectVec3(shovel->top_edge()->end(), 0, 0.5, 0.5);
    ASSERT_NE(shovel->cutting_edge(), nullptr);
    expectVec3(shovel->cutting_edge()->start(), 0.5, -0.5, 0);
    EXPECT_TRUE(shovel->isInitialized());
}

// One group is filled in all three ways, by system, by body and by geometry, and the other by a
// geometry alone, so both full and empty lists are seen.
TEST(VehicleBundlesModels, CollisionGroupsHoldThreeDimensionalMembersAndPairUp) {
    auto root = loadVehicle(
        "Test is Physics3D.System:\n"
        "    running_gear is Physics3D.System:\n"
        "        wheel is Physics3D.Bodies.RigidBody\n"
        "    chassis is Physics3D.Bodies.RigidBody:\n"
        "        hull is Physics3D.Charges.Box\n"
        "    ground is Physics3D.Bodies.RigidBody:\n"
        "        plate is Physics3D.Charges.Box\n"
        "    vehicle is Simulation.CollisionGroup:\n"
        "        systems: [running_gear]\n"
        "        bodies: [chassis]\n"
        "        geometries: [chassis.hull]\n"
        "    terrain is Simulation.CollisionGroup:\n"
        "        geometries: [ground.plate]\n"
        "    no_contact is Simulation.DisableCollisionPair:\n"
        "        group1: vehicle\n"
        "        group2: terrain\n");
    ASSERT_NE(root, nullptr);
    auto vehicle = at<Simulation::CollisionGroup>(root, "vehicle");
    ASSERT_NE(vehicle, nullptr);
    // The group's lists hold the general Physics types, so the lookup asks for those as well; the
    // vectors then compare pointer by pointer with the three-dimensional objects from the model.
    EXPECT_EQ(vehicle->systems(), (std::vector<std::shared_ptr<Korvo::Physics::System>>{
                                      at<Korvo::Physics::System>(root, "running_gear")}));
    EXPECT_EQ(vehicle->bodies(), (std::vector<std::shared_ptr<Korvo::Physics::Bodies::Body>>{
                                     at<Korvo::Physics::Bodies::Body>(root, "chassis")}));
    ASSERT_EQ(vehicle->geometries().size(), 1u);
    // The list is typed for geometries in general, and the cast shows that the element is still
    // the three-dimensional box.
    EXPECT_NE(std::dynamic_pointer_cast<P3::Charges::Box>(vehicle->geometries()[0]), nullptr);
    auto terrain = at<Simulation::CollisionGroup>(root, "terrain");
    ASSERT_NE(terrain, nullptr);
    // A list the model does not mention is empty, so code that walks a group needs no special case
    // for it.
    EXPECT_TRUE(terrain->bodies().empty());

    auto pair = at<Simulation::DisableCollisionPair>(root, "no_contact");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->group1(), vehicle);
    EXPECT_EQ(pair->group2(), terrain);
    // The name is the full path from the root, so groups with the same member name in different
    // systems stay distinct.
    EXPECT_EQ(pair->group1()->getName(), "Test.vehicle") << "the engine names the group after the object";
    EXPECT_EQ(root->getValues<Simulation::DisableCollisionPair>().size(), 1u) << "found among the system's members";
}

// The five visual geometries differ in how much they set: shell has a size, a material and a
// position, rim only a radius, lamp nothing, and hull and mesh the data that gives them their
// shape.
TEST(VehicleBundlesModels, BodyCarriesVisualGeometriesWithTheirValuesAndDefaults) {
    auto root = loadVehicle(
        "Test is Physics3D.System:\n"
        "    body is Physics3D.Bodies.RigidBody:\n"
        "        paint is Visuals.Materials.Material:\n"
        "            colour is String: \"red\"\n"
        "        shell is Visuals.Geometries.Box:\n"
        "            size: Math.Vec3.fromXYZ(2, 4, 6)\n"
        "            material: body.paint\n"
        "            local_transform.position.z: 1.5\n"
        "        rim is Visuals.Geometries.Cylinder:\n"
        "            radius: 0.25\n"
        "        lamp is Visuals.Geometries.Sphere\n"
        "        hull is Visuals.Geometries.ConvexMesh:\n"
        "            vertices: [Math.Vec3.fromXYZ(0, 0, 0), Math.Vec3.fromXYZ(1, 0, 0), Math.Vec3.fromXYZ(0, 1, 0)]\n"
        "        mesh is Visuals.Geometries.ExternalTriMeshGeometry:\n"
        "            path: \"/meshes/wheel.obj\"\n");
    ASSERT_NE(root, nullptr);
    auto body = at<P3::Bodies::RigidBody>(root, "body");
    ASSERT_NE(body, nullptr);
    auto geometries = body->getValues<Geometries::Geometry>();
    // The five are shell, rim, lamp, hull and mesh. The paint is a member of the body as well, but
    // a material, so it must not be counted.
    ASSERT_EQ(geometries.size(), 5u) << "a viewer finds them among the body's object members";

    auto shell = at<Geometries::Box>(root, "body.shell");
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(std::find(geometries.begin(), geometries.end(), shell), geometries.end());
    expectVec3(shell->size(), 2, 4, 6);
    // The shell refers to the body's paint, so its material must be that object and not a default
    // one.
    EXPECT_EQ(shell->material(), at<Object>(root, "body.paint"));
    // The colour is declared in the model text and not by a C++ getter, so it is read by name. The
    // expected value is wrapped as a std::string, because a bare literal would put a character
    // pointer in the Any.
    EXPECT_EQ(shell->material()->getDynamic("colour"), Any(std::string("red")));
    // Only z was set through the dotted path; the shell's x and y remain zero.
    expectVec3(shell->local_transform()->position(), 0, 0, 1.5);

    auto rim = at<Geometries::Cylinder>(root, "body.rim");
    ASSERT_NE(rim, nullptr);
    EXPECT_EQ(rim->radius(), 0.25);
    // The rim sets only its radius, so height, transform and material come from defaults. The
    // material is merely required to exist.
    EXPECT_EQ(rim->height(), 1.0);
    expectIdentity(rim->local_transform());
    EXPECT_NE(rim->material(), nullptr);
    EXPECT_EQ(at<Geometries::Sphere>(root, "body.lamp")->radius(), 0.5);

    auto hull = at<Geometries::ConvexMesh>(root, "body.hull");
    ASSERT_NE(hull, nullptr);
    ASSERT_EQ(hull->vertices().size(), 3u);
    // The middle vertex is enough to show that the list keeps its written order.
    expectVec3(hull->vertices()[1], 1, 0, 0);

    auto mesh = at<Geometries::ExternalTriMeshGeometry>(root, "body.mesh");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->path(), "/meshes/wheel.obj");
    // A mesh without a scale must come out at its own size, so the default is one on each axis and
    // not zero.
    expectVec3(mesh->scale(), 1, 1, 1);
}

// Nothing in this model sets a value, so everything checked below is a default. Many checks ask
// only for a sign or an order, which leaves room to tune a number as long as it stays usable.
TEST(VehicleBundlesModels, DefaultsGiveTheEngineWhatItBuildsFrom) {
    auto root = loadVehicle(
        "Test is Physics3D.System:\n"
        "    track is Vehicles.Tracks.System\n"
        "    belt is Vehicles.Tracks.FixedLinkCountBelt\n"
        "    links is Vehicles.Tracks.BoxLinkDescription\n"
        "    wave is Vehicles.Tracks.SinusoidalVariation\n"
        "    pulse is Vehicles.Tracks.DiscretePulseVariation\n"
        "    roller is Vehicles.Tracks.CylindricalRoller\n"
        "    engine is DriveTrain.CombustionEngine\n"
        "    gear is DriveTrain.Gear\n"
        "    differential is DriveTrain.TorqueLimitedSlipDifferential\n"
        "    converter is DriveTrain.EmpiricalTorqueConverter\n"
        "    motor is DriveTrain.TorqueMotor\n"
        "    box is Visuals.Geometries.Box\n"
        "    pair is Simulation.DisableCollisionPair\n");
    ASSERT_NE(root, nullptr);
    auto track = at<Tracks::System>(root, "track");
    ASSERT_NE(track, nullptr);
    // Zero is allowed for the tension, unlike the sizes and periods below, which must not be zero.
    EXPECT_GE(track->initial_distance_tension(), 0.0);
    EXPECT_TRUE(track->road_wheels().empty());
    expectIdentity(track->local_transform());
    EXPECT_GT(at<Tracks::FixedLinkCountBelt>(root, "belt")->link_count(), 0);
    auto links = at<Tracks::BoxLinkDescription>(root, "links");
    EXPECT_GT(links->width(), 0.0);
    EXPECT_GT(links->height(), 0.0);
    // A period of zero would leave the sine undefined, while an amplitude of zero is fine and
    // simply adds no variation.
    EXPECT_NE(at<Tracks::SinusoidalVariation>(root, "wave")->period(), 0.0) << "the sine needs a period";
    EXPECT_EQ(at<Tracks::SinusoidalVariation>(root, "wave")->additional_amplitude(), 0.0);
    EXPECT_GT(at<Tracks::DiscretePulseVariation>(root, "pulse")->discrete_period(), 0) << "the pulse needs a period";
    auto roller = at<Tracks::CylindricalRoller>(root, "roller");
    EXPECT_GT(roller->radius(), 0.0);
    expectVec3(roller->local_center_axis(), 0, 1, 0);

    auto engine = at<DT::CombustionEngine>(root, "engine");
    EXPECT_GT(engine->displacement_volume(), 0.0);
    // The three speeds must rise from idle through greatest torque to greatest power; together the
    // two checks prove the whole order.
    EXPECT_GT(engine->max_torque_RPM(), engine->idle_RPM());
    EXPECT_GT(engine->max_power_RPM(), engine->max_torque_RPM());
    EXPECT_GT(engine->crank_shaft_inertia(), 0.0);
    auto gear = at<DT::Gear>(root, "gear");
    EXPECT_EQ(gear->ratio(), 1.0);
    EXPECT_GT(gear->stiffness(), 0.0) << "compliance and damping divide by it";
    EXPECT_EQ(at<DT::Differential>(root, "differential")->gear_ratio(), 1.0);
    auto motor = at<DT::TorqueMotor>(root, "motor");
    // A threshold of 1e300 accepts an infinite limit as well as the largest finite double, about
    // 1.8e308, so the test does not tie the default to one of them.
    EXPECT_LT(motor->min_effort(), -1e300) << "a torque motor is not clamped until a model says so";
    EXPECT_GT(motor->max_effort(), 1e300);

    // The converter's tables are its pair members, in order, with rising speed ratios.
    auto converter = at<DT::EmpiricalTorqueConverter>(root, "converter");
    ASSERT_NE(converter, nullptr);
    auto multipliers = converter->velocity_ratio_torque_multiplier_list();
    // The exact count guards the index 6 below, and the first and last entries are then compared
    // by pointer with the pair members.
    ASSERT_EQ(multipliers.size(), 7u);
    EXPECT_EQ(multipliers[0], converter->mult_pair1());
    EXPECT_EQ(multipliers[6], converter->mult_pair7());
    auto factors = converter->velocity_ratio_geometry_factor_list();
    ASSERT_EQ(factors.size(), 5u);
    EXPECT_EQ(factors[4], converter->factor_pair5());
    // The loop starts at 1 because each row is compared with the one before it. Speed ratios must
    // strictly rise, so no two rows share one; multipliers may stay level but not grow.
    for (size_t i = 1; i < multipliers.size(); ++i) {
        EXPECT_LT(multipliers[i - 1]->velocity_ratio(), multipliers[i]->velocity_ratio());
        EXPECT_GE(multipliers[i - 1]->multiplier(), multipliers[i]->multiplier());
    }
    // The second table has its own length and its own loop; only its speed ratios are compared
    // here, not its geometry factors.
    for (size_t i = 1; i < factors.size(); ++i) {
        EXPECT_LT(factors[i - 1]->velocity_ratio(), factors[i]->velocity_ratio());
    }
    // The multiplier table starts at standstill and the factor table ends at equal speeds, which
    // fixes the ends that the ordering checks leave open.
    EXPECT_EQ(multipliers[0]->velocity_ratio(), 0.0);
    EXPECT_EQ(factors[4]->velocity_ratio(), 1.0);
    EXPECT_EQ(factors[4]->geometry_factor(), 0.0) << "no torque passes at equal speeds";

    auto box = at<Geometries::Box>(root, "box");
    // A box with no size given is a unit cube at its parent's origin, so it never comes out flat.
    expectVec3(box->size(), 1, 1, 1);
    expectIdentity(box->local_transform());
    auto pair = at<Simulation::DisableCollisionPair>(root, "pair");
    // Both groups exist even when the model names none, and they must be two objects: a shared
    // default would pair a group with itself.
    ASSERT_NE(pair->group1(), nullptr);
    ASSERT_NE(pair->group2(), nullptr);
    EXPECT_NE(pair->group1(), pair->group2());
    EXPECT_TRUE(pair->group1()->systems().empty());
}

}  // namespace
