#include <gtest/gtest.h>

#include "EvalFixture.h"
#include "TestNatives.h"
#include "korvo.runtime/ObjectTree.h"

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

// Every object reachable from the root through members and arrays.
void watchAll(const Korvo::Core::Any& value, std::vector<std::weak_ptr<Object>>& watched) {
    if (value.isArray()) {
        for (const auto& element : value.asArray()) watchAll(element, watched);
        return;
    }
    if (!value.isObject()) return;
    auto object = value.asObject();
    for (const auto& seen : watched) {
        if (seen.lock() == object) return;
    }
    watched.push_back(object);
    std::vector<std::pair<std::string, Korvo::Core::Any>> entries;
    object->extractEntriesTo(entries);
    for (const auto& entry : entries) watchAll(entry.second, watched);
}

// Models whose members refer back to their holder or an owner of it.
const char* const selfReferences[] = {
    "T:\n    l is T[]: [this]\n",
    "G:\n    systems is T[]: []\nT:\n    g is G:\n        systems: [this]\n",
    "Thing:\n    x is Real: 1\nPart:\n    owner is Thing\nMachine is Thing:\n    part is Part:\n        owner: this\n",
};

TEST(Lifetime, ATreeThatRefersToItselfIsFreedWithItsLastHandle) {
    for (const char* text : selfReferences) {
        std::vector<std::weak_ptr<Object>> watched;
        {
            auto run = evaluate(text, std::make_shared<EvaluatorContext>());
            ASSERT_TRUE(run.root) << text;
            EXPECT_TRUE(run.errors().empty()) << text << testing::PrintToString(run.errors());
            watchAll(Korvo::Core::Any::fromObject(run.root), watched);
        }
        for (const auto& object : watched) EXPECT_TRUE(object.expired()) << text;
    }
}

TEST(Lifetime, AFailedLoadThatRefersToItselfLeavesNothingBehind) {
    std::vector<std::weak_ptr<Object>> watched;
    {
        auto registry = Korvo::Testing::testRegistry();
        auto run = evaluate("T:\n    l is T[]: [this]\n    x is Real: 1 / 0\n", registry);
        EXPECT_EQ(run.errors(), std::vector<std::string>{"30001@3:20"});
        ASSERT_TRUE(run.root);
        watchAll(Korvo::Core::Any::fromObject(run.root), watched);
        ASSERT_EQ(watched.size(), 1u);
    }
    EXPECT_TRUE(watched.front().expired());
}

TEST(Lifetime, AMemberHeldAfterItsTreeIsDroppedKeepsWhatItReaches) {
    auto run = evaluate(selfReferences[2], std::make_shared<EvaluatorContext>());
    ASSERT_TRUE(run.root);
    auto part = run.root->getObject("part");
    ASSERT_TRUE(part);
    // The root itself: a weak pointer of the handle goes with the handle.
    std::weak_ptr<Object> machine = part->getOwner();
    run.root.reset();
    // The part's owner is the dropped root: reached from the held part, it
    // stays whole.
    ASSERT_FALSE(machine.expired());
    EXPECT_EQ(part->getObject("owner"), machine.lock());
    EXPECT_EQ(machine.lock()->getObject("part"), part);
    // Once the part goes too, releasing from the machine frees both.
    part.reset();
    Korvo::Core::ObjectTree::releaseCycles(machine.lock());
    EXPECT_TRUE(machine.expired());
}

}  // namespace
