// The joint kinds of scene files (zan/JointKinds.def): every key that files
// already hold reads as its engine joint, and that joint is written under
// the same key again, its slack form not as the joint it loosens.

#include "zan/JointKindClasses.h"
#include "zanIO/ReadFile.h"
#include "zanIO/SceneReader.h"
#include "zanIO/SceneWriter.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/Simulation.h"

#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <typeinfo>

namespace {

struct WrittenKind {
    const char* key;
    std::type_index joint;
};

TEST(JointKindTable, EveryWrittenKeyReadsAsItsJointAndIsWrittenAgain) {
    const WrittenKind kinds[] = {
        {"hinge", typeid(zan::Hinge)},
        {"prismatic", typeid(zan::Prismatic)},
        {"cylindrical", typeid(zan::CylindricalJoint)},
        {"lock", typeid(zan::LockJoint)},
        {"slackHinge", typeid(zan::SlackHingeJoint)},
        {"slackPrismatic", typeid(zan::SlackPrismaticJoint)},
        {"slackCylindrical", typeid(zan::SlackCylindricalJoint)},
        {"slackLock", typeid(zan::SlackLockJoint)},
    };
    for (const WrittenKind& kind : kinds) {
        SCOPED_TRACE(kind.key);
        const auto scene = nlohmann::json::parse(std::string(R"({"assembly": {"bodies": [{"name": "a"}, {"name": "b"}],
            "constraints": [{"kind": ")") + kind.key + R"(", "name": "j", "bodies": ["a", "b"]}]}})");
        zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
        zanSDK::AssemblyRef assembly = new zanSDK::Assembly();
        zanIO::SceneReader(".").read(scene, simulation.get(), assembly.get(), zanIO::SELECT_ALL);
        ASSERT_EQ(assembly->getConstraints().size(), 1u);
        const zan::Constraint& joint = *assembly->getConstraints()[0];
        EXPECT_EQ(std::type_index(typeid(joint)), kind.joint);
        EXPECT_EQ(joint.getBodyAt(0)->getName(), zan::Name("a"));
        EXPECT_EQ(joint.getBodyAt(1)->getName(), zan::Name("b"));
        const nlohmann::json written = zanIO::SceneWriter().write(nullptr, assembly.get());
        EXPECT_EQ(written["assembly"]["constraints"][0]["kind"], kind.key);
    }
}

}  // namespace
