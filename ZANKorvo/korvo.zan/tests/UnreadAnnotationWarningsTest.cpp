// "zan_" annotations that the simulation does not use: a model that sets
// one gets one warning per load, naming the annotation and the first object
// that carries it, as a member the simulation does not use does; the
// annotations that act, and a friction solve type that asks for what a
// friction model has anyway, warn of nothing.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bundles/tests/TrackWheels.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/tests/MapperFixture.h"

// Named, not anonymous: the tests compile in batches that share a unit.
namespace UnreadAnnotationWarnings {

using KorvoZanTest::LoadedModel;

// A box on a plate, their materials met by a contact model whose friction
// has the given lines.
std::string contact(const std::string& frictionLines) {
    return "    steel is Physics.Charges.Material\n"
           "    rubber is Physics.Charges.Material\n"
           "    plate is Physics3D.Bodies.RigidBody:\n"
           "        shape is Physics3D.Charges.Box:\n"
           "            material: steel\n"
           "    box is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position.z: 1.1\n"
           "        shape is Physics3D.Charges.Box:\n"
           "            material: rubber\n"
           "    kinematically_controlled: [plate]\n"
           "    contact is Physics.Interactions.SurfaceContact.Model:\n"
           "        material_1: steel\n"
           "        material_2: rubber\n"
           "        friction is Physics.Interactions.Friction.DryConeFriction:\n"
           "            coefficient: 0.5\n" +
           frictionLines;
}

// A track of eight box links round four wheels, with the given lines in the
// track system's block.
std::string track(const std::string& lines) {
    return "    track is Vehicles.Tracks.System:\n" + lines +
           "        belt becomes Vehicles.Tracks.FixedLinkCountBelt:\n"
           "            link_count: 8\n"
           "            link_description becomes Vehicles.Tracks.BoxLinkDescription:\n"
           "                width: 0.5\n"
           "                height: 0.04\n"
           "                inertia.mass: 2\n" +
           KorvoBundleTest::kTrackWheels;
}

struct WarningCase {
    const char* name;
    std::string lines;  // of the system T
    std::vector<std::string> warnings;
};

void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

std::string unused(const std::string& annotation, const std::string& object) {
    return "The simulation does not use " + annotation + ", which " + object + " sets";
}

class UnreadAnnotations : public testing::TestWithParam<WarningCase> {};

TEST_P(UnreadAnnotations, WarnOncePerLoadWhereTheModelSetsThem) {
    const WarningCase& c = GetParam();
    Korvo::Testing::LogCapture log;
    LoadedModel model("T is Physics3D.System:\n" + c.lines);
    std::vector<std::string> warnings;
    for (const std::string& line : log.lines()) {
        if (line.rfind("warning|", 0) == 0) warnings.push_back(line.substr(8));
    }
    EXPECT_EQ(warnings, c.warnings);
}

const std::string kUsedTrackAnnotations =
    "        .zan_track_hinge_compliance: 1e-6\n"
    "        .zan_track_hinge_relaxation_time: 0.05\n"
    "        .zan_track_hinge_range_lower: -0.5\n"
    "        .zan_track_hinge_range_upper: 0.5\n";

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadAnnotations,
    testing::Values(
        WarningCase{"FrictionWithout", contact(""), {}},
        WarningCase{"FrictionSolveTypeDirect", contact("            .zan_friction_solve_type: \"DIRECT\"\n"), {}},
        WarningCase{"FrictionSolveTypeIterative", contact("            .zan_friction_solve_type: \"ITERATIVE\"\n"),
                    {unused("zan_friction_solve_type", "T.contact.friction")}},
        WarningCase{"ApproximateCone", contact("            .zan_approximate_cone_friction: true\n"),
                    {unused("zan_approximate_cone_friction", "T.contact.friction")}},
        WarningCase{"ExactCone", contact("            .zan_approximate_cone_friction: false\n"), {}},
        WarningCase{"TrackHingeAnnotationsAct", track(kUsedTrackAnnotations), {}},
        WarningCase{"TrackStabilizingAndMerging",
                    track(kUsedTrackAnnotations + "        .zan_track_stabilizing_friction_parameter: 0.3\n"
                                                  "        .zan_track_node_wheel_overlap: 0.01\n"
                                                  "        .zan_set_enable_merge: true\n"
                                                  "        .zan_set_contact_reduction: \"MODERATE\"\n"),
                    {unused("zan_track_node_wheel_overlap", "T.track"),
                     unused("zan_track_stabilizing_friction_parameter", "T.track"),
                     unused("zan_set_enable_merge", "T.track"), unused("zan_set_contact_reduction", "T.track")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace UnreadAnnotationWarnings
