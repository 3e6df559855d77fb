// Physics3D model text through the loading API: a small mechanism with the
// values it sets and the bundle defaults its readers rely on, and every
// model type of the bundle evaluated with its defaults.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/tests/EveryTypeLoads.h"

namespace {

using Korvo::Core::Any;
using Korvo::Core::Object;
using KorvoBundleTest::member;
namespace Math = Korvo::Math;
namespace P = Korvo::Physics;
namespace P3 = Korvo::Physics3D;

// The motor check in this file expects effort limits at the largest finite double in both
// directions rather than at infinity. Negating max() is exact, so -kMax is the lowest finite
// double.
const double kMax = std::numeric_limits<double>::max();

// Turns a vector into plain numbers so that one comparison covers x, y and z and a failure prints
// them together. The pointer is dereferenced without a check, so callers pass members that the
// model or its defaults have filled.
std::vector<double> xyz(const std::shared_ptr<Math::Vec3>& v) { return {v->x(), v->y(), v->z()}; }
// The scalar part comes last, so a rotation that does nothing reads {0, 0, 0, 1}.
std::vector<double> xyzw(const std::shared_ptr<Math::Quat>& q) { return {q->x(), q->y(), q->z(), q->w()}; }

// Every component that the model left alone reads as a default.
void expectDefaultComponents(const Object& object, const std::vector<std::string>& names) {
    // EXPECT rather than ASSERT lets the loop go on after a failure, and the streamed name tells
    // which component was at fault.
    for (const auto& name : names) {
        EXPECT_TRUE(object.isDefault(name)) << name;
    }
}

// Base and Arm are model types of their own, and Test, the root, makes one instance of both. Paths
// such as kinematics.local_transform.position.z write into objects that the text never creates, so
// loading works only if the bundle defaults supply them. The tests below depend on what is left
// out as much as on what is set: arm.pivot has no values, Arm has no mass and Base has no tensor.
const char* kMechanism =
    "Base is Physics3D.Bodies.RigidBody:\n"
    "    inertia.mass: 4.0\n"
    "    kinematics.local_transform.position.z: 1.0\n"
    "    shape is Physics3D.Charges.Box:\n"
    "        size: Math.Vec3.fromXYZ(0.2, 0.4, 0.6)\n"
    "    pivot is Physics3D.Charges.MateConnector:\n"
    "        position: Math.Vec3.fromXYZ(0, 0, 0.3)\n"
    "Arm is Physics3D.Bodies.RigidBody:\n"
    "    inertia.tensor: Physics3D.Bodies.Inertia.symmetric_tensor(Math.Vec3.fromXYZ(1, 2, 3), 0.1, 0.2, 0.3)\n"
    "    shape is Physics3D.Charges.Cylinder:\n"
    "        radius: 0.05\n"
    "        height: 0.8\n"
    "    pivot is Physics3D.Charges.MateConnector\n"
    "Test is Physics3D.System:\n"
    "    base is Base\n"
    "    arm is Arm\n"
    "    hinge is Physics3D.Interactions.Hinge:\n"
    "        charges: [base.pivot, arm.pivot]\n"
    "        initial_angle: 0.5\n"
    "    motor is Physics3D.Interactions.RotationalVelocityMotor:\n"
    "        charges: [base.pivot, arm.pivot]\n"
    "        desired_speed: 1.5\n"
    "    range is Physics3D.Interactions.RotationalRange:\n"
    "        charges: [base.pivot, arm.pivot]\n"
    "        start: -1.0\n"
    "        end: 1.0\n"
    "    angle is Physics3D.Signals.HingeAngleOutput:\n"
    "        hinge: hinge\n"
    "    tip is Physics3D.Signals.MateConnector.PositionOutput:\n"
    "        source: arm.pivot\n"
    "    world is Physics3D.Charges.World\n";

TEST(Physics3DModels, AMechanismEvaluatesWithItsValuesAndTheBundleDefaults) {
    auto loaded = KorvoBundleTest::loadModel(kMechanism);
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty error list.
    ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front() << " at line " << loaded.errorLines.front();
    // The loader hands back a general object. The cast checks that Test really became a System,
    // and the assertion after it stops the test before a null root is used.
    auto root = std::dynamic_pointer_cast<P3::System>(loaded.root);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isInitialized());
    EXPECT_TRUE(root->kinematically_controlled().empty());

    auto base = member<P3::Bodies::RigidBody>(root, "base");
    auto arm = member<P3::Bodies::RigidBody>(root, "arm");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(arm, nullptr);
    // The mass of 4.0 was written through the path inertia.mass. Arm writes just the tensor of its
    // inertia, so its mass must still read the default of 1.0: setting one member leaves its
    // neighbours alone.
    EXPECT_EQ(base->inertia()->mass(), 4.0);
    EXPECT_EQ(arm->inertia()->mass(), 1.0);
    auto tensor = arm->inertia()->tensor();
    // The model passes the diagonal (1, 2, 3) and then 0.1, 0.2, 0.3. The first of these lands in
    // e01 and the third in both e12 and e21, which shows that the builder mirrors values across
    // the diagonal.
    EXPECT_EQ((std::vector<double>{tensor->e00(), tensor->e01(), tensor->e12(), tensor->e21(), tensor->e22()}),
              (std::vector<double>{1, 0.1, 0.3, 0.3, 3}));
    auto identity = base->inertia()->tensor();
    // Base never mentions its tensor, so these entries sample the default, an identity matrix.
    EXPECT_EQ((std::vector<double>{identity->e00(), identity->e01(), identity->e11(), identity->e22()}),
              (std::vector<double>{1, 0, 1, 1}));

    auto pose = base->kinematics()->local_transform();
    // The model wrote z alone, so x and y must come from the default position.
    EXPECT_EQ(xyz(pose->position()), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(xyzw(pose->rotation()), (std::vector<double>{0, 0, 0, 1}));
    expectDefaultComponents(*pose->position(), {"x", "y"});
    // Being a default is tracked for single components, not for the vector as a whole: z was
    // written and no longer counts as one, while x and y of the same vector still do.
    EXPECT_FALSE(pose->position()->isDefault("z"));
    expectDefaultComponents(*pose->rotation(), {"x", "y", "z", "w"});
    expectDefaultComponents(*arm->kinematics()->local_cm_transform()->position(), {"x", "y", "z"});
    EXPECT_EQ(xyz(arm->kinematics()->linear_velocity()), (std::vector<double>{0, 0, 0}));

    auto box = member<P3::Charges::Box>(base, "shape");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(xyz(box->size()), (std::vector<double>{0.2, 0.4, 0.6}));
    EXPECT_TRUE(box->enable_collisions());
    auto cylinder = member<P3::Charges::Cylinder>(arm, "shape");
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->radius(), 0.05);
    EXPECT_EQ(cylinder->height(), 0.8);

    auto basePivot = member<P3::Charges::MateConnector>(base, "pivot");
    auto armPivot = member<P3::Charges::MateConnector>(arm, "pivot");
    ASSERT_NE(armPivot, nullptr);
    EXPECT_EQ(xyz(basePivot->position()), (std::vector<double>{0, 0, 0.3}));
    // Arm's pivot is declared without values, so these are the default axes: main along z and
    // normal along x, at right angles to one another.
    EXPECT_EQ(xyz(armPivot->main_axis()), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(xyz(armPivot->normal()), (std::vector<double>{1, 0, 0}));

    auto hinge = member<P3::Interactions::Hinge>(root, "hinge");
    ASSERT_NE(hinge, nullptr);
    // Shared pointers compare by identity. The hinge must therefore hold the very connectors found
    // under base and arm, in the order the model lists them, and not copies with equal values.
    EXPECT_EQ(hinge->charges(), (std::vector<std::shared_ptr<P3::Charges::MateConnector>>{basePivot, armPivot}));
    EXPECT_EQ(hinge->initial_angle(), 0.5);
    EXPECT_FALSE(hinge->isDefault("initial_angle"));
    // A member can read true and still count as a default. This pair checks value and origin
    // separately, as the two lines above do for the angle that was written.
    EXPECT_TRUE(hinge->enable_snap());
    EXPECT_TRUE(hinge->isDefault("enable_snap"));
    EXPECT_TRUE(hinge->enabled());
    ASSERT_NE(hinge->damping(), nullptr);
    EXPECT_NE(hinge->damping()->along_main(), nullptr);
    ASSERT_NE(hinge->deformation(), nullptr);
    ASSERT_NE(hinge->breakableness(), nullptr);
    EXPECT_NE(hinge->slack(), nullptr);

    auto motor = member<P3::Interactions::RotationalVelocityMotor>(root, "motor");
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(motor->desired_speed(), 1.5);
    // Just the sign of the default gain is required, so its size can be tuned without touching
    // this test.
    EXPECT_GT(motor->gain(), 0.0);
    EXPECT_FALSE(motor->zero_speed_as_spring());
    EXPECT_EQ(motor->min_effort(), -kMax);
    EXPECT_EQ(motor->max_effort(), kMax);
    EXPECT_EQ(motor->charges().size(), 2u);

    auto range = member<P3::Interactions::RotationalRange>(root, "range");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->start(), -1.0);
    EXPECT_EQ(range->end(), 1.0);

    auto angle = member<P3::Signals::HingeAngleOutput>(root, "angle");
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->hinge(), hinge);
    EXPECT_EQ(angle->type(), 4);

    auto world = member<P3::Charges::World>(root, "world");
    ASSERT_NE(world, nullptr);
    // The model declares this object as a member called world, yet it carries its type's name and
    // has no owner. The tip output, which sets no relative_to, refers to the same object further
    // down, so code must not expect a World to belong to the model that mentions it.
    EXPECT_EQ(world->getName(), "Physics3D.Charges.World");
    EXPECT_EQ(world->getOwner(), nullptr);
    auto tip = member<P3::Signals::MateConnector::PositionOutput>(root, "tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->source(), armPivot);
    EXPECT_EQ(tip->relative_to(), world) << "measured in the world frame unless told otherwise";
    EXPECT_EQ(tip->type(), 2);
}

TEST(Physics3DModels, PortsCarryTheCodeOfTheirQuantity) {
    // Pairs a port's model name below Physics3D.Signals with its expected type code. Inputs and
    // outputs of one quantity share a code: TorsionSpringAngleInput and HingeAngleOutput both have
    // 4.
    const std::vector<std::pair<std::string, long>> cases{
        {"ForceMotorForceInput", 11},
        {"LinearSpringPositionInput", 1},
        {"LinearVelocityMotorVelocityInput", 5},
        {"RotationalVelocityMotorVelocityInput", 7},
        {"TorqueMotorTorqueInput", 9},
        {"TorsionSpringAngleInput", 4},
        {"HingeAngleOutput", 4},
        {"HingeAngularVelocityOutput", 7},
        {"PrismaticPositionOutput", 1},
        {"PrismaticVelocityOutput", 5},
        {"RigidBodyPositionOutput", 2},
        {"RigidBodyRPYOutput", 3},
        {"RigidBodyVelocityOutput", 6},
        {"MateConnector.Output", 0},
        {"MateConnector.Acceleration3DOutput", 13},
        {"MateConnector.AngularAcceleration3DOutput", 14},
        {"MateConnector.AngularVelocity3DOutput", 8},
        {"MateConnector.PositionOutput", 2},
        {"MateConnector.RPYOutput", 3},
        {"MateConnector.Velocity3DOutput", 6},
    };
    // Builds one model with a member for each case, so a single load covers them all. Index 6, for
    // example, adds the line "p6 is Physics3D.Signals.HingeAngleOutput".
    std::string text = "Test:\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        text += "    p" + std::to_string(i) + " is Physics3D.Signals." + cases[i].first + "\n";
    }
    auto loaded = KorvoBundleTest::loadModel(text);
    ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front();
    for (size_t i = 0; i < cases.size(); ++i) {
        auto port = loaded.root->getDynamic("p" + std::to_string(i)).asObject();
        // The ports have different classes, so the code is read by member name and compared as an
        // Any, which is why the table stores long values.
        EXPECT_EQ(port->getDynamic("type"), Any(cases[i].second)) << cases[i].first;
    }
}

TEST(Physics3DModels, PropertyFamiliesSpreadTheirDefaultOverEveryAxis) {
    auto loaded = KorvoBundleTest::loadModel(
        "Test:\n"
        "    hinge is Physics3D.Interactions.DampedElasticHinge:\n"
        "        deformation.default_stiffness: 2.0e6\n"
        "        deformation.around_cross.stiffness: 3.0e6\n"
        "    friction is Physics3D.Interactions.Friction.BodyOrientedDryConeFriction:\n"
        "        coefficient: 0.4\n");
    ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front() << " at line " << loaded.errorLines.front();
    auto hinge = member<P3::Interactions::DampedElasticHinge>(loaded.root, "hinge");
    ASSERT_NE(hinge, nullptr);
    auto deformation = hinge->deformation();
    ASSERT_NE(deformation, nullptr);
    // Neither of these two axes is set in the model, so both take 2.0e6 from default_stiffness,
    // while around_cross keeps its own 3.0e6.
    EXPECT_EQ(deformation->along_main()->stiffness(), 2.0e6);
    EXPECT_EQ(deformation->around_normal()->stiffness(), 2.0e6);
    EXPECT_EQ(deformation->around_cross()->stiffness(), 3.0e6);
    auto damping = hinge->damping();
    ASSERT_NE(damping, nullptr);
    EXPECT_GT(damping->along_cross()->damping(), 0.0);
    // The model sets no damping at all. The axis must follow the family's default_damping,
    // whatever positive number that is.
    EXPECT_EQ(damping->along_cross()->damping(), damping->default_damping());

    auto friction = member<P3::Interactions::Friction::BodyOrientedDryConeFriction>(loaded.root, "friction");
    ASSERT_NE(friction, nullptr);
    EXPECT_EQ(friction->secondary_coefficient(), 0.4) << "isotropic unless set";
    EXPECT_EQ(xyz(friction->primary_direction()), (std::vector<double>{1, 0, 0}));
}

TEST(Physics3DModels, EveryTypeEvaluatesWithItsDefaults) {
    // The expected count of 104 is repeated in the registration and scheme tests, so adding or
    // removing a class means changing it there too.
    KorvoBundleTest::expectEveryTypeEvaluatesWithItsDefaults({&Physics3D_generated_classes()}, 104);
}

}  // namespace
