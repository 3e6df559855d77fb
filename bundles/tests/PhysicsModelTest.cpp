// Every Physics and Physics1D model type, instantiated with its bundle
// defaults through the loading API, becomes an object of its own class.

#include <gtest/gtest.h>

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/tests/ModelLoading.h"

namespace {

using Korvo::Core::Object;

TEST(PhysicsModels, EveryTypeEvaluatesWithItsDefaults) {
    std::string text = "Test:\n";
    std::vector<std::pair<std::string, std::string>> members;
    for (const auto* list : {&Physics_generated_classes(), &Physics1D_generated_classes()}) {
        for (const auto& info : *list) {
            auto name = "m" + std::to_string(members.size());
            auto type = info.key;
            for (size_t at = type.find("::"); at != std::string::npos; at = type.find("::", at)) {
                type.replace(at, 2, ".");
            }
            text += "    " + name + " is " + type + "\n";
            members.emplace_back(name, info.typeName);
        }
    }
    auto loaded = KorvoBundleTest::loadModel(text);
    for (size_t i = 0; i < loaded.errors.size(); ++i) {
        ADD_FAILURE() << "error " << loaded.errors[i] << " at line " << loaded.errorLines[i];
    }
    auto root = loaded.root;
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(members.size(), 80u);
    for (const auto& [name, typeName] : members) {
        auto value = root->getDynamic(name);
        ASSERT_TRUE(value.isObject()) << name;
        EXPECT_EQ(value.asObject()->getTypeList().back(), typeName);
        EXPECT_TRUE(value.asObject()->isInitialized()) << typeName;
    }
}

}  // namespace
