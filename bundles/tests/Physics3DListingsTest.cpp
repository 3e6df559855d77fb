// For every Physics3D class: the entries it lists, the object members it
// lists and the order in which initialisation first reaches them. The order
// of initialisation follows the order in which the model text declares the
// members, so this pins the declarations of all 104 types.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/tests/DeclaredListings.h"

namespace {

using KorvoBundleTest::DeclaredListing;
using Names = std::vector<std::string>;

// Works on its own copy, so a list in declaration order can be passed in for the sorted columns
// and used again unsorted for the initialisation column.
Names sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Appends without sorting or removing duplicates. The result is in sorted order only if the pieces
// already follow each other that way; otherwise the caller wraps the call in sorted.
Names plus(Names names, const Names& more) {
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

// The axes each joint kind constrains, in declaration order.
const std::map<std::string, Names> kAxes{
    {"Hinge", {"along_main", "along_normal", "along_cross", "around_normal", "around_cross"}},
    {"Prismatic", {"along_normal", "along_cross", "around_main", "around_normal", "around_cross"}},
    {"Cylindrical", {"along_normal", "along_cross", "around_normal", "around_cross"}},
    {"Lock", {"along_main", "along_normal", "along_cross", "around_main", "around_normal", "around_cross"}},
};

// A property family: its root, a per-joint class with the joint's axes, and
// a concrete class that adds one Real and narrows the axes.
void addFamily(std::vector<DeclaredListing>& rows, const std::string& family, const std::string& scalar,
               const std::map<std::string, std::string>& concreteNames) {
    // Adds nine rows: the root, which has no members, and two rows for each of the four joints in
    // kAxes. A joint missing from concreteNames makes at() throw, so the callers must name all
    // four.
    const std::string prefix = "Physics3D::Interactions::" + family + "::";
    rows.push_back({prefix + "DefaultMate" + family, {}, {}, {}});
    for (const auto& [joint, axes] : kAxes) {
        // The first two lists are sorted and the last keeps declaration order. For Hinge the axes
        // start along_main, along_normal, along_cross, but sorted they start along_cross,
        // along_main, along_normal.
        rows.push_back({prefix + "Default" + joint + family, sorted(axes), sorted(axes), axes});
        // The scalar can follow the sorted axes without a new sort: the axis names start with "a"
        // and the scalars with "default_". It is a Real and not an object, so it is an entry of
        // the class but is absent from the object members and from the initialisation order.
        rows.push_back({prefix + concreteNames.at(joint), plus(sorted(axes), {scalar}), sorted(axes), axes});
    }
}

std::vector<DeclaredListing> declaredListings() {
    const Names systemEntries{"kinematically_controlled", "local_transform"};
    const Names connector{"main_axis", "normal", "position"};
    // The same three names as above in the order initialisation reaches them. The pair must be
    // kept apart: sorting this one would lose the very order being tested.
    const Names connectorInit{"position", "main_axis", "normal"};
    const Names redirected{"main_axis", "normal", "position", "redirected_parent"};
    // redirected_parent is reached before the connector's own members. StructuralPlanarConnector
    // uses this list too, since its extra angle, x and y are plain values.
    const Names redirectedInit{"redirected_parent", "position", "main_axis", "normal"};
    const Names geometryFields{"local_transform", "material"};
    const Names mate{"breakableness", "charges", "damping", "deformation", "enable_snap", "enabled", "slack"};
    // What remains of the mate entries once the two flags and the charges list are left out: a
    // list of objects is an entry, but it does not count as an object member.
    const Names mateFields{"breakableness", "damping", "deformation", "slack"};
    const Names hingeFields{"breakableness", "damping", "deformation", "friction", "slack"};
    // This and the next list differ only in whether damping or deformation comes first.
    // ElasticHinge and ElasticPrismatic use the second; the plain and the damped elastic variants
    // use this one.
    const Names dampedFirst{"damping", "deformation", "breakableness", "friction", "slack"};
    const Names elasticFirst{"deformation", "damping", "breakableness", "friction", "slack"};
    // Sorting is needed here because friction and initial_angle belong between enabled and slack
    // and not at the end.
    const Names hinge = sorted(plus(mate, {"friction", "initial_angle"}));
    const Names prismatic = sorted(plus(mate, {"friction", "initial_position"}));
    const Names velocity{"charges",
                         "desired_speed",
                         "enabled",
                         "gain",
                         "max_effort",
                         "min_effort",
                         "zero_speed_as_spring",
                         "zero_speed_spring_damping",
                         "zero_speed_spring_deformation"};
    const Names velocityFields{"zero_speed_spring_damping", "zero_speed_spring_deformation"};
    // The reverse of the sorted pair above: deformation is initialised before damping. The springs
    // and ranges below follow the same pattern.
    const Names velocityInit{"zero_speed_spring_deformation", "zero_speed_spring_damping"};
    const Names spring{"charges", "damping", "deformation", "enabled", "max_effort", "min_effort"};
    const Names range{"charges", "damping", "deformation", "enabled", "end", "max_effort", "min_effort", "start"};
    const Names springFields{"damping", "deformation"};
    const Names springInit{"deformation", "damping"};
    const Names contact{"adhesion",           "damping",    "friction",
                        "material_1",         "material_2", "normal_deformation",
                        "normal_restitution", "slack",      "tangential_restitution"};
    // The contact entries without normal_restitution and tangential_restitution, which are plain
    // values.
    const Names contactFields{"adhesion",           "damping", "friction", "material_1", "material_2",
                              "normal_deformation", "slack"};
    const Names contactInit{"normal_deformation", "friction", "material_1", "material_2",
                            "adhesion",           "damping",  "slack"};
    const Names connectorOutput{"relative_to", "source", "type"};

    // A row holds the class key, its sorted entries, its sorted object members and the order in
    // which initialisation first reaches those members. Classes that share members may still
    // differ in the last column: Body reaches kinematics before inertia, while RigidBody reaches
    // inertia first. Where the last two lists are empty, as for TorqueMotor, the class has entries
    // but no object members. These 40 rows are spelled out; the loops below add the regular ones.
    std::vector<DeclaredListing> rows{
        {"Physics3D::System", systemEntries, {"local_transform"}, {"local_transform"}},
        {"Physics3D::StructuralComponent", systemEntries, {"local_transform"}, {"local_transform"}},
        {"Physics3D::StructuralPlane", systemEntries, {"local_transform"}, {"local_transform"}},
        {"Physics3D::Transform", {"position", "rotation"}, {"position", "rotation"}, {"position", "rotation"}},

        {"Physics3D::Bodies::Body", {"inertia", "kinematics"}, {"inertia", "kinematics"}, {"kinematics", "inertia"}},
        {"Physics3D::Bodies::RigidBody",
         {"inertia", "kinematics"},
         {"inertia", "kinematics"},
         {"inertia", "kinematics"}},
        {"Physics3D::Bodies::Inertia", {"mass", "tensor"}, {"tensor"}, {"tensor"}},
        {"Physics3D::Bodies::Kinematics",
         {"angular_velocity", "linear_velocity", "local_transform"},
         {"angular_velocity", "linear_velocity", "local_transform"},
         {"local_transform", "linear_velocity", "angular_velocity"}},
        {"Physics3D::Bodies::RigidBodyKinematics",
         {"angular_velocity", "linear_velocity", "local_cm_transform", "local_transform"},
         {"angular_velocity", "linear_velocity", "local_cm_transform", "local_transform"},
         {"local_cm_transform", "local_transform", "linear_velocity", "angular_velocity"}},

        {"Physics3D::Charges::MateConnector", connector, connector, connectorInit},
        {"Physics3D::Charges::AdaptiveMateConnector", connector, connector, connectorInit},
        {"Physics3D::Charges::World", connector, connector, connectorInit},
        {"Physics3D::Charges::RedirectedMateConnector", redirected, redirected, redirectedInit},
        {"Physics3D::Charges::StructuralPlanarConnector",
         {"angle", "main_axis", "normal", "position", "redirected_parent", "x", "y"},
         redirected,
         redirectedInit},
        {"Physics3D::Charges::Box",
         {"enable_collisions", "local_transform", "material", "size"},
         {"local_transform", "material", "size"},
         {"size", "local_transform", "material"}},
        {"Physics3D::Charges::ExternalTriMeshGeometry",
         {"enable_collisions", "local_transform", "material", "path", "scale"},
         {"local_transform", "material", "scale"},
         {"scale", "local_transform", "material"}},

        {"Physics3D::Interactions::Mate", mate, mateFields, {"damping", "deformation", "breakableness", "slack"}},
        {"Physics3D::Interactions::Lock", mate, mateFields, {"damping", "deformation", "breakableness", "slack"}},
        {"Physics3D::Interactions::Hinge", hinge, hingeFields, dampedFirst},
        {"Physics3D::Interactions::ElasticHinge", hinge, hingeFields, elasticFirst},
        {"Physics3D::Interactions::DampedElasticHinge", hinge, hingeFields, dampedFirst},
        {"Physics3D::Interactions::Prismatic", prismatic, hingeFields, dampedFirst},
        {"Physics3D::Interactions::ElasticPrismatic", prismatic, hingeFields, elasticFirst},
        {"Physics3D::Interactions::DampedElasticPrismatic", prismatic, hingeFields, dampedFirst},
        {"Physics3D::Interactions::Cylindrical",
         {"breakableness", "charges", "damping", "deformation", "enable_snap", "enabled", "friction_rotational",
          "friction_translational", "initial_angle", "initial_position", "slack"},
         {"breakableness", "damping", "deformation", "friction_rotational", "friction_translational", "slack"},
         {"damping", "deformation", "breakableness", "friction_translational", "friction_rotational", "slack"}},

        {"Physics3D::Interactions::VelocityMotor", velocity, velocityFields, velocityInit},
        {"Physics3D::Interactions::LinearVelocityMotor", velocity, velocityFields, velocityInit},
        {"Physics3D::Interactions::RotationalVelocityMotor", velocity, velocityFields, velocityInit},
        {"Physics3D::Interactions::TorqueMotor",
         {"charges", "default_torque", "enabled", "max_effort", "min_effort"},
         {},
         {}},
        {"Physics3D::Interactions::ForceMotor",
         {"charges", "default_force", "enabled", "max_effort", "min_effort"},
         {},
         {}},
        {"Physics3D::Interactions::SpringInteraction1DOF", spring, springFields, springInit},
        {"Physics3D::Interactions::LinearSpring", plus(spring, {"position"}), springFields, springInit},
        {"Physics3D::Interactions::TorsionSpring", plus({"angle"}, spring), springFields, springInit},
        {"Physics3D::Interactions::RangeInteraction1DOF", range, springFields, springInit},
        {"Physics3D::Interactions::LinearRange", range, springFields, springInit},
        {"Physics3D::Interactions::RotationalRange", range, springFields, springInit},
        {"Physics3D::Interactions::SurfaceContact::PatchElasticityDryFrictionModel", contact, contactFields,
         contactInit},
        {"Physics3D::Interactions::SurfaceContact::PointwiseElasticityDryFrictionModel", contact, contactFields,
         contactInit},

        {"Physics3D::Interactions::Friction::DefaultOrientedDryFriction",
         {"coefficient", "primary_direction", "secondary_coefficient"},
         {"primary_direction"},
         {"primary_direction"}},

        {"Physics3D::Interactions::Slack::DefaultMateSlack", {}, {}, {}},
    };
    // Two reference kinds times three name patterns give six rows, for example
    // DefaultBodyOrientedDryFriction and BodyOrientedDryConeFriction.
    for (const auto& [reference, kind] : std::vector<std::pair<std::string, std::string>>{
             {"reference_body", "Body"}, {"reference_geometry", "Geometry"}}) {
        for (const auto& name : {"Default" + kind + "OrientedDryFriction", kind + "OrientedDryConeFriction",
                                 kind + "OrientedDryScaleBoxFriction"}) {
            // The reference is initialised before primary_direction although it sorts after it.
            // The plain DefaultOrientedDryFriction has no reference and therefore has its own row
            // above.
            rows.push_back({"Physics3D::Interactions::Friction::" + name,
                            {"coefficient", "primary_direction", reference, "secondary_coefficient"},
                            {"primary_direction", reference},
                            {reference, "primary_direction"}});
        }
    }
    // Shapes whose own members are plain values: only the transform and the
    // material are object members.
    const Names geometry{"enable_collisions", "local_transform", "material"};
    // Box and ExternalTriMeshGeometry are not in this loop: their size and scale are object
    // members that initialisation reaches before the transform.
    for (const auto& [name, own] : std::vector<std::pair<std::string, Names>>{{"ContactGeometry", {}},
                                                                             {"TriMeshGeometry", {}},
                                                                             {"Capsule", {"height", "radius"}},
                                                                             {"Cylinder", {"height", "radius"}},
                                                                             {"Sphere", {"radius"}},
                                                                             {"ConvexMesh", {"vertices"}},
                                                                             {"TriMesh", {"indices", "vertices"}}}) {
        // The own names can fall in the middle, so the joined list is sorted: Capsule gives
        // enable_collisions, height, local_transform, material, radius. geometryFields serves for
        // both last columns because local_transform comes before material in sorted order and in
        // initialisation order alike.
        rows.push_back({"Physics3D::Charges::" + name, sorted(plus(geometry, own)), geometryFields, geometryFields});
    }
    const Names alongAll{"along_main", "along_normal", "along_cross"};
    // Prismatic and Cylindrical joints leave movement along the main axis free, so their slack has
    // no along_main, in line with their axes in kAxes.
    const Names alongFree{"along_normal", "along_cross"};
    for (const auto& [joint, along] : std::vector<std::pair<std::string, Names>>{
             {"Hinge", alongAll}, {"Lock", alongAll}, {"Prismatic", alongFree}, {"Cylindrical", alongFree}}) {
        // fields is built in declaration order and passed on unsorted as the last column. Sorting
        // it in place would turn that column into a check of alphabetical order.
        auto fields = plus(along, {"around_all_axes"});
        rows.push_back(
            {"Physics3D::Interactions::Slack::Constant" + joint + "Slack", sorted(fields), sorted(fields), fields});
    }
    addFamily(rows, "Damping", "default_damping",
              {{"Hinge", "HingeMechanicalDamping"},
               {"Prismatic", "PrismaticMechanicalDamping"},
               {"Cylindrical", "CylindricalMechanicalDamping"},
               {"Lock", "LockMechanicalDamping"}});
    addFamily(rows, "Deformation", "default_stiffness",
              {{"Hinge", "HingeElasticityDeformation"},
               {"Prismatic", "PrismaticElasticityDeformation"},
               {"Cylindrical", "CylindricalElasticityDeformation"},
               {"Lock", "LockElasticityDeformation"}});
    // The concrete names are passed in full because they follow no single pattern: in this family
    // three of them repeat the word Breakableness and the Lock one does not.
    addFamily(rows, "Breakableness", "default_limit",
              {{"Hinge", "HingeLimitStressBreakablenessBreakableness"},
               {"Prismatic", "PrismaticLimitStressBreakablenessBreakableness"},
               {"Cylindrical", "CylindricalLimitStressBreakablenessBreakableness"},
               {"Lock", "LockLimitStressBreakableness"}});

    for (const auto& [name, field] :
         std::vector<std::pair<std::string, std::string>>{{"ForceMotorForceInput", "motor"},
                                                          {"LinearVelocityMotorVelocityInput", "motor"},
                                                          {"RotationalVelocityMotorVelocityInput", "motor"},
                                                          {"TorqueMotorTorqueInput", "motor"},
                                                          {"LinearSpringPositionInput", "spring"},
                                                          {"TorsionSpringAngleInput", "spring"}}) {
        // The sort depends on the field: motor comes before reference_id, but spring belongs
        // between reference_id and type.
        rows.push_back({"Physics3D::Signals::" + name, sorted({field, "reference_id", "type"}), {field}, {field}});
    }
    for (const auto& [name, field] :
         std::vector<std::pair<std::string, std::string>>{{"HingeAngleOutput", "hinge"},
                                                          {"HingeAngularVelocityOutput", "hinge"},
                                                          {"PrismaticPositionOutput", "prismatic"},
                                                          {"PrismaticVelocityOutput", "prismatic"},
                                                          {"RigidBodyPositionOutput", "rigid_body"},
                                                          {"RigidBodyRPYOutput", "rigid_body"},
                                                          {"RigidBodyVelocityOutput", "rigid_body"}}) {
        // No sort is needed, as hinge, prismatic and rigid_body all come before type. A field that
        // sorts after type would have to be placed by sorted, as in the loop above. Unlike the
        // inputs, these outputs have no reference_id.
        rows.push_back({"Physics3D::Signals::" + name, {field, "type"}, {field}, {field}});
    }
    for (const auto& name : {"Output", "Acceleration3DOutput", "AngularAcceleration3DOutput", "AngularVelocity3DOutput",
                             "PositionOutput", "RPYOutput", "Velocity3DOutput"}) {
        // The explicit std::string is required because name is a character pointer here, and two
        // such pointers cannot be added. source is initialised before relative_to, the reverse of
        // their sorted order.
        rows.push_back({std::string("Physics3D::Signals::MateConnector::") + name,
                        connectorOutput,
                        {"relative_to", "source"},
                        {"source", "relative_to"}});
    }
    return rows;
}

TEST(Physics3DListings, EveryClassListsAndInitialisesItsMembersInTheDeclaredOrder) {
    // Being static, the context lives on after the test returns, so anything that keeps its
    // address after registration still points to a live object.
    static Korvo::Core::EvaluatorContext context;
    Physics3D_register_factories(&context);
    auto rows = declaredListings();
    // 40 written rows, 6 friction, 7 geometry, 4 slack, 27 from the three families, 6 inputs, 7
    // joint and body outputs and 7 connector outputs make 104. The check is non-fatal, so a wrong
    // count is reported and the listings are still compared. A class added to the model needs both
    // a new row and a new total.
    EXPECT_EQ(rows.size(), 104u);
    KorvoBundleTest::checkDeclaredListings(Physics3D_generated_classes(), rows);
}

}  // namespace
