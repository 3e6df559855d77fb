#include <gtest/gtest.h>

#include "EvalFixture.h"
#include "TestNatives.h"

using Korvo::Core::EvaluatorContext;
using Korvo::Core::Object;
using Korvo::Testing::evaluate;

namespace {

const char* kModel =
    "const Earth:\n"
    "    g is Real: 9.81\n"
    "Wheel:\n"
    "    radius is Real: 0.5\n"
    "Body:\n"
    "    wheel is Wheel\n"
    "    gravity is Earth: Earth\n"
    "Car:\n"
    "    body is Body\n"
    "    spare is Wheel: body.wheel\n"
    "    wheels is Wheel[]: [body.wheel, spare]\n"
    "    v is V: V.fromX(2.0) + V.fromX(1.0)\n";

TEST(Lifetime, ADroppedTreeIsFreedOnEveryLoad) {
    auto registry = Korvo::Testing::testRegistry();
    std::vector<std::weak_ptr<Object>> watched;
    for (int load = 0; load < 20; ++load) {
        auto run = evaluate(std::string(Korvo::Testing::testVecDeclarations()) + kModel, registry, "Car");
        ASSERT_TRUE(run.root);
        ASSERT_TRUE(run.errors().empty()) << testing::PrintToString(run.errors());
        for (const char* path : {"body", "body.wheel", "body.gravity", "v"}) {
            auto object = run.root->getObject(path);
            ASSERT_TRUE(object) << path;
            watched.push_back(object);
        }
        watched.push_back(run.root);
        // Owners point up, members down: only the caller's pointer keeps the root.
        EXPECT_EQ(run.root.use_count(), 1);
    }
    for (const auto& object : watched) EXPECT_TRUE(object.expired());
}

TEST(Lifetime, AValueOnAReportedCycleLeavesNoSelfReferenceBehind) {
    // w.a would refer to w, its own holder; the cycle is reported and the
    // member stays unset, so the dropped tree is freed.
    auto run = evaluate("T\nM:\n    w is T:\n        a is T: w\n", std::make_shared<EvaluatorContext>());
    ASSERT_TRUE(run.root);
    EXPECT_EQ(run.errors(), std::vector<std::string>{"20008@2:1"});
    auto w = run.root->getObject("w");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->getDynamic("a").isUndefined());
    std::weak_ptr<Object> watchedRoot = run.root, watchedW = w;
    w.reset();
    run.root.reset();
    EXPECT_TRUE(watchedRoot.expired());
    EXPECT_TRUE(watchedW.expired());
}

TEST(Lifetime, AMemberOutlivesItsDroppedOwnerWithoutAnOwner) {
    auto run = evaluate("Wheel:\n    radius is Real: 0.5\nCar:\n    wheel is Wheel\n",
                        std::make_shared<EvaluatorContext>());
    ASSERT_TRUE(run.root);
    auto wheel = run.root->getObject("wheel");
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->getOwner(), run.root);
    run.root.reset();
    EXPECT_EQ(wheel->getOwner(), nullptr);
    EXPECT_EQ(wheel->getNumber("radius"), 0.5);
}

}  // namespace
