// A simulation stepped while the assembly a load returned for it is in no
// simulation warns once, naming the assembly; an assembly added, added to
// another simulation, or dropped before the step gives no warning.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/tests/StandardBundles.h"
#include "zanSDK/Simulation.h"

// Named, not anonymous: the tests compile in batches that share a unit.
namespace UnaddedAssemblies {

const char* const model =
    "Drop is Physics3D.System:\n"
    "    ball is Physics3D.Bodies.RigidBody:\n"
    "        shape is Physics3D.Charges.Sphere:\n"
    "            radius: 0.1\n";

const std::string warning =
    "[warning] The simulation steps without the assembly Drop that a load returned for it: the model takes part in "
    "the steps only once its assembly is added (simulation.add(result.assembly()))";

std::size_t count(const std::string& text, const std::string& piece) {
    std::size_t found = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++found;
    return found;
}

struct Case {
    const char* name;
    // What the script does with the result before it steps the simulation
    // of the load three times; `other` is a second simulation.
    std::function<void(zanSDK::Simulation& loaded, zanSDK::Simulation& other, KorvoZan::Result&)> before;
    std::size_t warnings;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class UnaddedAssembly : public testing::TestWithParam<Case> {};

TEST_P(UnaddedAssembly, WarnsOnceAtTheFirstStep) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    zan::ref_ptr<zanSDK::Simulation> other = new zanSDK::Simulation();
    KorvoTest::LogCapture log;
    testing::internal::CaptureStdout();
    auto result = KorvoZan::load_korvo_string(simulation.get(), model, KorvoTest::bundles);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result.errors().empty());
    GetParam().before(*simulation, *other, result);
    for (int step = 0; step < 3; ++step) simulation->stepForward();
    EXPECT_EQ(count(log.text(), warning), GetParam().warnings) << log.text();
}

using Sim = zanSDK::Simulation;
using Res = KorvoZan::Result;

INSTANTIATE_TEST_SUITE_P(
    Scripts, UnaddedAssembly,
    testing::Values(Case{"NeverAdded", [](Sim&, Sim&, Res&) {}, 1},
                    Case{"Added", [](Sim& loaded, Sim&, Res& result) { loaded.add(result.assembly()); }, 0},
                    Case{"AddedToAnotherSimulation", [](Sim&, Sim& other, Res& result) { other.add(result.assembly()); },
                         0},
                    Case{"Dropped", [](Sim&, Sim&, Res& result) { result = Res(nullptr, nullptr, {}, nullptr); }, 0}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace UnaddedAssemblies
