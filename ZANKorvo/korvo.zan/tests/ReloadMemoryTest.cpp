// A process that loads model text again and again (a Python session, a
// remote-control server that reloads its model) does not grow: a model that
// refers to its own system, and a load that fails with such a reference,
// leave nothing behind once their result is released. Under the address
// sanitizer, whose quarantine holds freed memory, the leak checker at exit
// stands in for the resident size.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "korvo.zan/tests/StandardBundles.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zanSDK/Simulation.h"

namespace {

using KorvoTest::bundles;

// The resident size of this process, in bytes.
long residentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * 4096;
}

void loadAndRelease(const std::string& text) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result = KorvoZan::load_korvo_string(simulation.get(), text, bundles);
    simulation->add(result.assembly());
    simulation->stepForward();
}

struct Reload {
    const char* name;
    const char* text;
};

// Loads that fill the caches of the bundles and the allocator, then those
// measured.
#ifdef KORVO_ASAN
constexpr int WARM_UP = 0;
constexpr int LOADS = 3;
#else
constexpr int WARM_UP = 10;
constexpr int LOADS = 60;
#endif

// Each leaked some 380 KB and 66 KB per load before.
const Reload reloads[] = {
    {"ASystemInItsOwnCollisionGroup",
     "T is Physics3D.System:\n"
     "    b is Physics3D.Bodies.RigidBody:\n"
     "        shape is Physics3D.Charges.Box\n"
     "    g is Simulation.CollisionGroup:\n"
     "        systems: [this]\n"},
    {"AFailedLoadThatListsItself", "T:\n    l is T[]: [this]\n    x is Real: 1 / 0\n"},
};

class ReloadMemory : public testing::TestWithParam<Reload> {};

TEST_P(ReloadMemory, StaysFlatOverManyLoads) {
    const Reload& reload = GetParam();
    testing::internal::CaptureStdout();
    for (int i = 0; i < WARM_UP; ++i) loadAndRelease(reload.text);
    [[maybe_unused]] const long before = residentBytes();
    for (int i = 0; i < LOADS; ++i) loadAndRelease(reload.text);
    [[maybe_unused]] const long after = residentBytes();
    testing::internal::GetCapturedStdout();
#ifndef KORVO_ASAN
    // A leak of the former size would add 4 MB or more; the resident size
    // stays within a page over 1,000 loads (some 30 s, too long to test).
    EXPECT_LT(after - before, 2L << 20) << "grew from " << before << " to " << after << " bytes";
#endif
}

INSTANTIATE_TEST_SUITE_P(Models, ReloadMemory, testing::ValuesIn(reloads),
                         [](const testing::TestParamInfo<Reload>& info) { return std::string(info.param.name); });

} // namespace
