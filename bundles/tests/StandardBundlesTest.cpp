// The standard bundles register in the fixed bundle order, and the one
// registration function enters what each bundle's own function enters.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "bundles/StandardBundles.h"
#include "bundles/tests/KeysOf.h"

namespace {

using KorvoBundleTest::keysOf;

// The search for each name starts just past the previous match, so the table may leave bundles out
// but not swap or repeat them: with "Physics3D" found, a later "Physics" is looked for from
// "DriveTrain" on and runs to the end.
TEST(StandardBundles, RegisterInTheFixedBundleOrder) {
    const std::vector<std::string> fixed{"Math",       "Physics",  "Physics1D", "Physics3D",
                                         "DriveTrain", "Robotics", "Simulation", "Vehicles",
                                         "Terrain",    "Visuals",  "Urdf"};
    auto next = fixed.begin();
    for (const auto& bundle : Korvo::Bundles::standardBundles()) {
        next = std::find(next, fixed.end(), bundle.name);
        // The assertion has to end the test here, because stepping an end iterator forward is
        // undefined.
        ASSERT_NE(next, fixed.end()) << bundle.name << " is out of order or no standard bundle";
        ++next;
    }
    // An empty table would pass the loop above untouched; the size check rules that out and makes
    // the index below valid.
    ASSERT_GE(Korvo::Bundles::standardBundles().size(), 3u);
    EXPECT_EQ(Korvo::Bundles::standardBundles()[0].name, "Math");
}

// Each bundle fills a fresh context, so the union holds just what the bundles enter on their own.
// Comparing sets makes order irrelevant and counts a key entered twice once.
TEST(StandardBundles, OneCallRegistersEveryBundle) {
    Korvo::Core::EvaluatorContext all;
    Korvo::Bundles::registerStandardBundles(all);
    std::set<std::string> factories;
    std::set<std::string> statics;
    for (const auto& bundle : Korvo::Bundles::standardBundles()) {
        Korvo::Core::EvaluatorContext one;
        bundle.registerFactories(&one);
        auto keys = keysOf(one.factories);
        factories.insert(keys.begin(), keys.end());
        keys = keysOf(one.staticMethods);
        statics.insert(keys.begin(), keys.end());
    }
    EXPECT_EQ(keysOf(all.factories), factories);
    EXPECT_EQ(keysOf(all.staticMethods), statics);
}

}  // namespace
