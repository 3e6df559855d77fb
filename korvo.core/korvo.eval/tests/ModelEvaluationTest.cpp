/*
 * Evaluates small model texts and checks the resulting object tree: values, object identity,
 * names, owners, types and default flags. The texts go through evaluate with a registry of
 * natives, and the returned run gives the root object and the errors as code@line:column strings.
 * Most checks read members by dotted path from the root. Tests stop at a missing root, since what
 * follows dereferences it. The last part counts onInit calls through a native class with a static
 * counter.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EvalFixture.h"
#include "TestNatives.h"
#include "korvo.nodes/ModelDeclaration.h"

using Korvo::Core::Any;
using Korvo::Core::EvaluatorContext;
using Korvo::Core::Object;
using Korvo::Testing::EvalSource;
using Korvo::Testing::evaluate;
using Korvo::Testing::sorted;

namespace {

// A fresh, empty registry: objects are then plain Core::Object instances, and only built-in
// operators have an implementation.
std::shared_ptr<EvaluatorContext> noNatives() { return std::make_shared<EvaluatorContext>(); }

TEST(Constants, LiteralsGiveTheirKinds) {
    auto run = evaluate(
        "M:\n"
        "    i is Int: 42\n"
        "    r is Real: 2.5\n"
        "    s is String: \"abc\"\n"
        "    m is String: \"\"\"two\nlines\"\"\"\n"
        "    t is Bool: true\n"
        "    f is Bool: false\n",
        noNatives());
    ASSERT_TRUE(run.root);
    EXPECT_TRUE(run.errors().empty()) << testing::PrintToString(run.errors());
    // An Int is held as a long, so the expected value is built from long(42) and not from an int.
    EXPECT_EQ(run.root->getDynamic("i"), Any(long(42)));
    EXPECT_EQ(run.root->getDynamic("r"), Any(2.5));
    EXPECT_EQ(run.root->getString("s"), "abc");
    EXPECT_EQ(run.root->getString("m"), "two\nlines");
    EXPECT_TRUE(run.root->getBool("t"));
    EXPECT_FALSE(run.root->getBool("f"));
}

TEST(Arrays, LiteralsAndIndexing) {
    auto run = evaluate(
        "M:\n"
        "    a is Int[]: [1, 2, 3]\n"
        "    e is Int[]: []\n"
        "    first is Int: a[0]\n"
        "    last is Int: a[2]\n"
        "    over is Int: a[3]\n"
        "    under is Int: a[-1]\n"
        "    after is Int: a[1]\n",
        noNatives());
    ASSERT_TRUE(run.root);
    EXPECT_EQ(run.analysisErrorCount, 0u) << testing::PrintToString(run.errors());
    // Sorted, so the test does not depend on the order in which the two members are evaluated.
    EXPECT_EQ(sorted(run.evaluationErrors()), (std::vector<std::string>{"30005@6:20", "30005@7:21"}));
    EXPECT_EQ(run.root->getDynamic("a"), Any::fromArray({Any(long(1)), Any(long(2)), Any(long(3))}));
    EXPECT_EQ(run.root->getDynamic("e"), Any::fromArray({}));
    EXPECT_EQ(run.root->get<long>("first"), 1);
    EXPECT_EQ(run.root->get<long>("last"), 3);
    EXPECT_EQ(run.root->get<long>("after"), 2);
    EXPECT_TRUE(run.root->getDynamic("over").isUndefined());
    EXPECT_TRUE(run.root->getDynamic("under").isUndefined());
}

TEST(Arrays, ElementObjectsAreSharedNotCopied) {
    auto run = evaluate(
        "P:\n"
        "    x is Real: 1.0\n"
        "M:\n"
        "    p is P\n"
        "    list is P[]: [p, p]\n"
        "    picked is P: list[1]\n",
        noNatives());
    ASSERT_TRUE(run.root);
    EXPECT_TRUE(run.errors().empty()) << testing::PrintToString(run.errors());
    // Compares pointers: list[1] must give the very object that p holds, not an equal one.
    EXPECT_EQ(run.root->getObject("picked"), run.root->getObject("p"));
    // JSON has no notion of sharing, so the one object is written out in full for both elements.
    EXPECT_EQ(run.root->toJson().find("\"list\":[{\"x\":1},{\"x\":1}]") != std::string::npos, true)
        << run.root->toJson();
}

// Car covers the ways a member gets its value: a nested object, a reference to an existing object,
// an empty model type, an overridden inherited value and a plain default.
TEST(Objects, NamesOwnersAndDefaults) {
    auto run = evaluate(
        "Wheel:\n"
        "    radius is Real: 0.5\n"
        "Body:\n"
        "    wheel is Wheel\n"
        "Marker\n"
        "Vehicle:\n"
        "    length is Real: 1.0\n"
        "Car is Vehicle:\n"
        "    body is Body\n"
        "    spare is Wheel: body.wheel\n"
        "    tag is Marker\n"
        "    length: 2.0\n"
        "    width is Real: 1.5\n",
        noNatives());
    ASSERT_TRUE(run.root);
    EXPECT_TRUE(run.errors().empty()) << testing::PrintToString(run.errors());
    const auto& root = run.root;
    auto body = root->getObject("body");
    auto wheel = root->getObject("body.wheel");
    ASSERT_TRUE(body && wheel);
    EXPECT_EQ(root->getName(), "Car");
    // An object's name is its path from the root, starting with the root's own name.
    EXPECT_EQ(body->getName(), "Car.body");
    EXPECT_EQ(wheel->getName(), "Car.body.wheel");
    EXPECT_EQ(root->getOwner(), nullptr);
    EXPECT_EQ(body->getOwner(), root);
    EXPECT_EQ(wheel->getOwner(), body);
    EXPECT_EQ(root->getType(), run.model);
    EXPECT_EQ(wheel->getType()->getName(), "Wheel");
    // A second member that refers to an object shares it; it keeps its first name and owner.
    EXPECT_EQ(root->getObject("spare"), wheel);
    // A member of an empty model type is made as the member's value and is a default.
    auto tag = root->getObject("tag");
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->getName(), "Car.tag");
    EXPECT_EQ(tag->getOwner(), root);
    EXPECT_TRUE(root->isDefault("tag"));
    EXPECT_TRUE(root->isDefault("width"));
    EXPECT_TRUE(root->isDefault("spare"));
    EXPECT_EQ(root->getNumber("length"), 2.0);
    // Car overrides the 1.0 inherited from Vehicle with its own 2.0, so length no longer counts as
    // a default, while width, declared together with its value, does.
    EXPECT_FALSE(root->isDefault("length"));
    EXPECT_EQ(root->getNumber("body.wheel.radius"), 0.5);
    EXPECT_EQ(root->getTypeList(), std::vector<std::string>{"Korvo::Core::Object"});
}

// In the last text a reads c and c reads d, so the values must be made in the order d, c, a, the
// reverse of the declarations.
TEST(Objects, MembersOfAnEmptyModelTypeTakeTheirValuesInDependencyOrder) {
    // Each text: member a of empty type T refers to c, declared later or earlier.
    const char* texts[] = {
        "T\nM:\n    a is T: c\n    c is T\n",
        "T\nM:\n    c is T\n    a is T: c\n",
        "T\nM:\n    a is T: c\n    c is T: d\n    d is T\n",
    };
    for (const char* text : texts) {
        // Puts the model text into the failure message, which otherwise would not tell which of
        // the texts failed.
        SCOPED_TRACE(text);
        auto run = evaluate(text, noNatives());
        ASSERT_TRUE(run.root);
        EXPECT_TRUE(run.errors().empty()) << testing::PrintToString(run.errors());
        auto c = run.root->getObject("c");
        ASSERT_TRUE(c);
        // Same pointer, so a must take the object of c and must not get a new T of its own.
        EXPECT_EQ(run.root->getObject("a"), c);
        EXPECT_EQ(c->getOwner(), run.root);
    }
}

TEST(Objects, AnnotationsGoToTheObjectTheyAddress) {
    auto run = evaluate(
        "Part:\n"
        "    mass is Real: 1.0\n"
        "M:\n"
        "    .unit: \"m\"\n"
        "    part is Part:\n"
        "        .scale: 2.5\n",
        noNatives());
    ASSERT_TRUE(run.root);
    EXPECT_TRUE(run.errors().empty()) << testing::PrintToString(run.errors());
    EXPECT_EQ(run.root->getString(".unit"), "m");
    // The first dot separates the path steps and the second belongs to the annotation's name, so
    // this reads .scale on part.
    EXPECT_EQ(run.root->getNumber("part..scale"), 2.5);
    const std::string json = run.root->toJson();
    EXPECT_NE(json.find("\"part\":{\"mass\":1,\".scale\":2.5}"), std::string::npos) << json;
    // Annotations follow the ordinary members in the JSON: .unit closes the root although it is
    // declared before part.
    EXPECT_NE(json.find(",\".unit\":\"m\"}"), std::string::npos) << json;
}

TEST(Objects, AnEmptyModelGivesAnEmptyNamedRoot) {
    auto run = evaluate("Empty\n", noNatives());
    ASSERT_TRUE(run.root);
    EXPECT_EQ(run.root->getName(), "Empty");
    EXPECT_EQ(run.root->toJson(), "{}");
    EXPECT_EQ(run.root->getOwner(), nullptr);
}

// Naming a const model as a value yields one object for a and b alike. It belongs to neither
// member, hence the null owner and the name built from the namespace instead of a path such as
// M.a.
TEST(ConstModels, OneSharedUnownedInstancePerEvaluation) {
    auto run = evaluate(
        "const Earth:\n"
        "    g is Real: 9.81\n"
        "M:\n"
        "    a is Earth: Earth\n"
        "    b is Earth: Earth\n"
        "    c is Real: Earth.g\n",
        noNatives(), "M");
    ASSERT_TRUE(run.root);
    EXPECT_TRUE(run.errors().empty()) << testing::PrintToString(run.errors());
    auto a = run.root->getObject("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(run.root->getObject("b"), a);
    EXPECT_EQ(a->getName(), "Test.Earth");
    EXPECT_EQ(a->getOwner(), nullptr);
    EXPECT_EQ(run.root->getNumber("a.g"), 9.81);
    EXPECT_EQ(run.root->getNumber("c"), 9.81);
}

TEST(ConstModels, AConstModelAsRootBearsThePlainName) {
    auto run = evaluate("const Earth:\n    g is Real: 9.81\n", noNatives());
    ASSERT_TRUE(run.root);
    // Without the Test prefix that the same model bears when it is reached as a value.
    EXPECT_EQ(run.root->getName(), "Earth");
    EXPECT_EQ(run.root->getNumber("g"), 9.81);
}

// The registry has a factory for V only. Faster has none, nor has Fast, so the search climbs to V
// and makes a TestVec, while Plain has no registered base and becomes a plain Object.
TEST(Factories, NearestRegisteredBaseMakesTheObject) {
    auto registry = Korvo::Testing::testRegistry();
    auto run = evaluate(
        "V:\n"
        "    x is Real: 0.0\n"
        "Fast is V:\n"
        "    speed is Real: 3.0\n"
        "Faster is Fast\n"
        "M:\n"
        "    f is Faster\n"
        "    p is Plain\n"
        "Plain:\n"
        "    y is Real: 1.0\n",
        registry, "M");
    ASSERT_TRUE(run.root);
    EXPECT_TRUE(run.errors().empty()) << testing::PrintToString(run.errors());
    auto f = run.root->getObject("f");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getTypeList(), (std::vector<std::string>{"Korvo::Core::Object", "Korvo::Testing::TestVec"}));
    // The model type stays the declared one, whichever base supplied the factory.
    EXPECT_EQ(f->getType()->getName(), "Faster");
    EXPECT_EQ(run.root->getNumber("f.speed"), 3.0);
    auto p = run.root->getObject("p");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getTypeList(), std::vector<std::string>{"Korvo::Core::Object"});
}

// One division by zero leads to three errors: 30001 at the divisor, then 30002 at the name in each
// member that reads the unset value. The list is compared unsorted, so this also fixes the order,
// in which a member comes after the one it reads.
TEST(Names, MissingMemberIsNotInstantiated) {
    auto run = evaluate(
        "P:\n"
        "    x is Real\n"
        "M:\n"
        "    p is P:\n"
        "        x: 1 / 0\n"
        "    y is Real: p.x\n"
        "    z is Real: y\n",
        noNatives());
    ASSERT_TRUE(run.root);
    // p.x fails, so p.x is unset where y reads it, and y where z reads it.
    EXPECT_EQ(run.evaluationErrors(), (std::vector<std::string>{"30001@5:16", "30002@6:18", "30002@7:16"}));
}

}  // namespace

namespace {

// Counts onInit calls over all instances, so a test must reset inits before the step that it
// measures.
class CountingWheel : public Object {
public:
    static int inits;
    void onInit() override { ++inits; }
};
int CountingWheel::inits = 0;

// Car refers to two distinct wheels: body.wheel, reached again through spare and the array, and
// other, also in the array. Five references must therefore give two calls.
TEST(Initialisation, AnObjectReachedTwiceIsInitialisedOnce) {
    auto registry = std::make_shared<EvaluatorContext>();
    // The key is the namespace and the model name. Body and Car have no factory, so their objects
    // do not add to the count.
    registry->registerFactory("Test::Wheel", []() -> std::shared_ptr<Object> { return std::make_shared<CountingWheel>(); });
    auto run = evaluate(
        "Wheel:\n"
        "    radius is Real: 0.5\n"
        "Body:\n"
        "    wheel is Wheel\n"
        "Car:\n"
        "    body is Body\n"
        "    spare is Wheel: body.wheel\n"
        "    other is Wheel\n"
        "    wheels is Wheel[]: [spare, other]\n",
        registry);
    ASSERT_TRUE(run.root);
    ASSERT_TRUE(run.errors().empty()) << testing::PrintToString(run.errors());
    // Reset after evaluation, so that only calls made by triggerOnInit are counted.
    CountingWheel::inits = 0;
    run.root->triggerOnInit();
    EXPECT_EQ(CountingWheel::inits, 2);
    EXPECT_TRUE(run.root->getObject("body.wheel")->isInitialized());
}

}  // namespace
