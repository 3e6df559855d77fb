// Every Physics and Physics1D model type, instantiated with its bundle
// defaults through the loading API, becomes an object of its own class.

#include <gtest/gtest.h>

#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/tests/EveryTypeLoads.h"

namespace {

TEST(PhysicsModels, EveryTypeEvaluatesWithItsDefaults) {
    KorvoBundleTest::expectEveryTypeEvaluatesWithItsDefaults(
        {&Physics_generated_classes(), &Physics1D_generated_classes()}, 80);
}

}  // namespace
