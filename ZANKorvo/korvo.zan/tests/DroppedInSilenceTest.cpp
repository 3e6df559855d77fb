// Words and numbers of a model that the system cannot take are never
// dropped in silence: a solve-type word the engine has no solve type for is
// warned of, naming the word and the accepted ones, and an Int result out of
// range is an error at its operator, as the same value as a literal is.
// Each model loads in a process of its own.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "korvo.bundle/tests/ChildRun.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/ZanKorvoErrorFormatter.h"
#include "korvo.zan/tests/StandardBundles.h"
#include "zan/Constraint.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/Simulation.h"

// Named, as the tests of this folder share unity sources.
namespace DroppedInSilence {

// A body on a hinge to the world; the hinge's block goes on after it.
const std::string hinged =
    "T is Physics3D.System:\n"
    "    b is Physics3D.Bodies.RigidBody:\n"
    "        kinematics.local_transform.position.z: 1.0\n"
    "        shape is Physics3D.Charges.Box\n"
    "        c is Physics3D.Charges.MateConnector\n"
    "    w is Physics3D.Charges.MateConnector:\n"
    "        position: Math.Vec3.fromXYZ(0, 0, 1)\n"
    "    h is Physics3D.Interactions.Hinge:\n"
    "        charges: [b.c, w]\n";

// What a load of the model gives: its errors as printed, the warnings it
// logs about `topic`, and the solve type of each engine joint.
std::string loaded(const std::string& model, const std::string& topic) {
    KorvoTest::LogCapture log;
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result = KorvoZan::load_korvo_string(simulation.get(), model, KorvoTest::bundles);
    std::string report;
    KorvoZan::ZanKorvoErrorFormatter formatter;
    for (const auto& error : result.errors()) {
        report += "error " + formatter.format(*error) + "\n";
    }
    std::istringstream lines(log.text());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[warning] ", 0) == 0 && line.find(topic) != std::string::npos) report += line + "\n";
    }
    for (const auto& joint : result.assembly()->getConstraints()) {
        report += "solve type " + std::to_string(int(joint->getSolveType())) + "\n";
    }
    return report;
}

std::string solveType(const char* word) {
    return hinged + "        .zan_solve_type: \"" + word + "\"\n";
}

std::string unknownSolveType(const char* word) {
    return std::string("[warning] ZAN solve type annotation of T.h keeps the engine's default, ") + word +
           " is not supported (use DIRECT, ITERATIVE or DIRECT_AND_ITERATIVE)\n";
}

struct Case {
    const char* name;
    std::string model;
    std::string topic;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const std::string engineDefault = "solve type " + std::to_string(int(zan::Constraint::AUTOMATIC)) + "\n";

const Case cases[] = {
    {"MisspelledSolveType", solveType("DIRCT"), "solve type", unknownSolveType("DIRCT") + engineDefault},
    {"SolveTypeInLowerCase", solveType("direct"), "solve type", unknownSolveType("direct") + engineDefault},
    {"KnownSolveType", solveType("ITERATIVE"), "solve type",
     "solve type " + std::to_string(int(zan::Constraint::ITERATIVE)) + "\n"},
    {"IntSumPastTheLargestInt", "T is Physics3D.System:\n    n is Int: 9223372036854775807 + 1\n", "Int",
     "error <no file>:2:35 Int value out of bounds\n"},
    {"IntProductPastTheSmallestInt", "T is Physics3D.System:\n    n is Int: -4611686018427387905 * 2\n", "Int",
     "error <no file>:2:36 Int value out of bounds\n"},
};

class NothingIsDropped : public testing::TestWithParam<Case> {};

TEST_P(NothingIsDropped, InSilence) {
    const auto& c = GetParam();
    const KorvoTest::ChildRun run = KorvoTest::inChild([&] { return loaded(c.model, c.topic); });
    EXPECT_TRUE(run.exitedCleanly()) << run.how();
    EXPECT_EQ(run.report, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Model, NothingIsDropped, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace DroppedInSilence
