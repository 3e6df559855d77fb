/*
 * Pins what Object promises: members listed in first-set order, annotations, readers that follow
 * dotted paths, init that runs once, and an owner link that does not keep the owner alive. Holder
 * overrides the virtual hooks to add a typed member beside the dynamic ones, and Counting records
 * how often onInit ran. Failed reads are compared by exact message through errorOf, while problems
 * that are logged are read from a LogCapture created before the call. Members are held by shared
 * pointers, so the test that builds cycles breaks them before it ends.
 */
#include <gtest/gtest.h>

#include "korvo.runtime/Object.h"
#include "LogCapture.h"
#include "RuntimeTestHelpers.h"

using Korvo::Annotation;
using Korvo::TokenType;
using Korvo::Core::Any;
using Korvo::Core::Object;
using Korvo::Testing::annotation;
using Korvo::Testing::errorOf;

namespace {

Any obj(const std::shared_ptr<Object>& object) { return Any::fromObject(object); }

// Stands for a generated class: one typed object member, the rest dynamic.
class Holder : public Object {
public:
    Holder() {
        // The list extends the base's with this name at the end. It is static because typeList
        // keeps just a pointer to it: one list, built by the first Holder, serves them all and
        // outlives them.
        static const TypeList types = extendedTypeList("Korvo::Testing::Holder");
        typeList = &types;
    }

    std::shared_ptr<Object> part;
    // Points to a vector owned by the test, which must outlive any init run; null means onInit
    // records nothing. Holders that share one vector show their order relative to each other.
    std::vector<std::string>* initLog = nullptr;

    // Catches "part" before the base can store it as a dynamic member. A value that is not an
    // object clears the pointer without an error, so setting "part" to an empty Any unsets it.
    void setDynamic(const std::string& memberName, Any&& value) override {
        if (memberName == "part") {
            part = value.isObject() ? value.asObject() : nullptr;
            return;
        }
        Object::setDynamic(memberName, std::move(value));
    }
    // Has to answer for the same name that setDynamic catches, because the base would look for
    // "part" among the dynamic members and miss it.
    Any getDynamic(const std::string& memberName) const override {
        if (memberName == "part") return Any::fromObject(part);
        return Object::getDynamic(memberName);
    }
    // Appends the typed member and then lets the base append the dynamic ones, so "part" comes
    // first. It is listed even when unset.
    void extractEntriesTo(std::vector<std::pair<std::string, Any>>& out) const override {
        out.emplace_back("part", getDynamic("part"));
        Object::extractEntriesTo(out);
    }
    // Pushes part even when it is null, so whoever reads the result has to expect empty pointers.
    void extractObjectFieldsTo(std::vector<std::shared_ptr<Object>>& out) const override {
        out.push_back(part);
        Object::extractObjectFieldsTo(out);
    }
    void onInit() override {
        if (initLog) initLog->push_back(getName());
    }

protected:
    // Gives init the typed member, which the base's listing of dynamic members cannot know about.
    // Unlike the field listing above, it leaves out a null part.
    void listInitMembers(std::vector<std::shared_ptr<Object>>& out) const override {
        if (part) out.push_back(part);
        Object::listInitMembers(out);
    }
};

class Counting : public Object {
public:
    using Object::Object;
    int inits = 0;
    // A count rather than a flag, so that a second run shows as 2.
    void onInit() override { ++inits; }
};

}  // namespace

TEST(Object, StartsEmpty) {
    Object object;
    EXPECT_EQ(object.getTypeList(), std::vector<std::string>{"Korvo::Core::Object"});
    // Reading an unset name this way gives undefined, whereas get<T> treats it as an error.
    EXPECT_TRUE(object.getDynamic("anything").isUndefined());
    EXPECT_EQ(object.getOwner(), nullptr);
    EXPECT_EQ(object.getType(), nullptr);
    EXPECT_EQ(object.getName(), "");
    EXPECT_TRUE(object.getAnnotations().empty());
    EXPECT_FALSE(object.isInitialized());
    EXPECT_EQ(Object("robot").getName(), "robot");
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument
    // in two.
    EXPECT_EQ(Holder().getTypeList(), (std::vector<std::string>{"Korvo::Core::Object", "Korvo::Testing::Holder"}));
}

TEST(Object, SetDynamicReplacesAndListsInFirstSetOrder) {
    Object object;
    object.setDynamic("z", Any(long(0)));
    object.setDynamic("a", Any(long(1)));
    object.setDynamic("m", Any::fromString("x"));
    // Replacing "a" changes its kind as well as its value, from Int 1 to Real 2.0, yet it keeps
    // its place between z and m.
    object.setDynamic("a", Any(2.0));
    std::vector<std::pair<std::string, Any>> entries;
    object.extractEntriesTo(entries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, "z");
    EXPECT_EQ(entries[1].first, "a");
    EXPECT_EQ(entries[1].second, Any(2.0));
    EXPECT_EQ(entries[2].first, "m");
    EXPECT_EQ(object.getDynamic("a"), Any(2.0));
    EXPECT_EQ(object.toJson(), R"({"z":0,"a":2,"m":"x"})");
}

// Past a few members the names are found through a hash index; the order
// and the replacing stay the same.
TEST(Object, ManyMembersAreReplacedInPlaceAndListedInFirstSetOrder) {
    Object object;
    constexpr long kMembers = 40;
    // Set from m39 down to m0, so that first-set order differs from numeric and from alphabetical
    // order. The second loop then multiplies every third member by ten: m39 becomes 390 but stays
    // at entry 0, while m38 at entry 1 keeps 38.
    for (long i = kMembers - 1; i >= 0; --i) object.setDynamic("m" + std::to_string(i), Any(i));
    for (long i = 0; i < kMembers; i += 3) object.setDynamic("m" + std::to_string(i), Any(i * 10));
    std::vector<std::pair<std::string, Any>> entries;
    object.extractEntriesTo(entries);
    ASSERT_EQ(entries.size(), static_cast<size_t>(kMembers));
    for (long i = 0; i < kMembers; ++i) {
        const long member = kMembers - 1 - i;
        EXPECT_EQ(entries[i].first, "m" + std::to_string(member));
        EXPECT_EQ(object.getDynamic("m" + std::to_string(member)), Any(member % 3 ? member : member * 10));
    }
    EXPECT_TRUE(object.getDynamic("m40").isUndefined());
}

TEST(Object, DefaultsRecordTypedMembers) {
    Object object;
    // The name is recorded by itself: this object has no member called "mass".
    object.addDefault("mass");
    EXPECT_TRUE(object.isDefault("mass"));
    EXPECT_FALSE(object.isDefault("length"));
}

TEST(Object, GetReadsOneMemberOfTheRequestedKind) {
    Object object;
    object.setDynamic("i", Any(long(3)));
    object.setDynamic("r", Any(2.5));
    object.setDynamic("s", Any::fromString("text"));
    object.setDynamic("b", Any(true));
    object.setDynamic("a.b", Any(long(9)));

    // An Int is widened when a double is asked for, 3 to 3.0. The reverse is refused even though
    // both are numbers: asking for the Real 2.5 as long is the first error case below.
    EXPECT_EQ(object.get<double>("i"), 3.0);
    EXPECT_EQ(object.get<double>("r"), 2.5);
    EXPECT_EQ(object.get<long>("i"), 3);
    EXPECT_EQ(object.get<std::string>("s"), "text");
    EXPECT_TRUE(object.get<bool>("b"));
    EXPECT_EQ(object.get<long>("a.b"), 9);  // keys are not split at dots

    struct Case {
        std::function<void()> read;
        std::string message;
    };
    // An Int is not taken as a bool or as text. A missing name gets its own message, so a caller
    // can tell it from a member of the wrong kind.
    const std::vector<Case> cases = {
        {[&] { object.get<long>("r"); }, "Caller requested wrong type for r, was Real"},
        {[&] { object.get<double>("s"); }, "Caller requested wrong type for s, was String"},
        {[&] { object.get<std::string>("i"); }, "Caller requested wrong type for i, was Int"},
        {[&] { object.get<bool>("i"); }, "Caller requested wrong type for i, was Int"},
        {[&] { object.get<bool>("missing"); }, "Could not find key missing"},
        {[&] { object.get<double>("missing"); }, "Could not find key missing"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.read), c.message);
}

TEST(Object, TriggerOnInitRunsOnceMembersFirst) {
    auto owner = std::make_shared<Counting>("owner");
    auto member = std::make_shared<Counting>("member");
    owner->setDynamic("m", obj(member));
    owner->triggerOnInit();
    // The second call must leave both counts at 1, for the member as well as for the owner.
    owner->triggerOnInit();
    EXPECT_EQ(owner->inits, 1);
    EXPECT_EQ(member->inits, 1);
    EXPECT_TRUE(owner->isInitialized());
    EXPECT_TRUE(member->isInitialized());
}

TEST(Object, TriggerOnInitEndsOnCycles) {
    // Dynamic members that hold each other.
    auto a = std::make_shared<Counting>("a");
    auto b = std::make_shared<Counting>("b");
    a->setDynamic("b", obj(b));
    b->setDynamic("a", obj(a));
    // Init goes from a to b, and b leads back to a, whose init is already under way. It has to
    // stop there or it would recurse without end.
    a->triggerOnInit();
    EXPECT_EQ(a->inits, 1);
    EXPECT_EQ(b->inits, 1);
    b->setDynamic("a", Any());  // break the cycle so both are freed

    // Typed members of a generated-style class that hold each other, and an
    // object that holds itself.
    std::vector<std::string> order;
    auto x = std::make_shared<Holder>();
    auto y = std::make_shared<Holder>();
    auto z = std::make_shared<Holder>();
    x->setName("x");
    y->setName("y");
    z->setName("z");
    for (auto* h : {x.get(), y.get(), z.get()}) h->initLog = &order;
    x->part = y;
    y->part = x;
    y->setDynamic("z", obj(z));
    z->setDynamic("self", obj(z));
    x->triggerOnInit();
    // From x init goes to y. There, part leads back to x and is skipped, and the dynamic member
    // leads to z, whose link to itself is skipped too. onInit runs on the way back up, after an
    // object's members are done, which gives z, y, x.
    EXPECT_EQ(order, (std::vector<std::string>{"z", "y", "x"}));
    // Two separate loops need cutting: x and y hold each other through part, and z holds itself.
    y->part.reset();
    z->setDynamic("self", Any());
}

TEST(Object, CallDynamicOnAPlainObjectLogsAndGivesUndefined) {
    Korvo::Testing::LogCapture log;
    Object object;
    EXPECT_TRUE(object.callDynamic("grow", {Any(long(1))}).isUndefined());
    EXPECT_EQ(log.errors(), std::vector<std::string>{"grow was not found and will return Any::Undefined"});
}

TEST(Object, ExtractObjectFieldsSkipsEmptyObjectValues) {
    Korvo::Testing::LogCapture log;
    Object object;
    auto member = std::make_shared<Object>();
    Any value = obj(member);
    Any taken = std::move(value);  // value is now an Object kind without object
    object.setDynamic("moved", std::move(value));
    object.setDynamic("kept", std::move(taken));
    object.setDynamic("list", Any::fromArray({obj(std::make_shared<Object>())}));
    std::vector<std::shared_ptr<Object>> fields;
    object.extractObjectFieldsTo(fields);
    // Three members go in and one comes out. "moved" is left out with an error because its pointer
    // is empty; "list" is left out silently, since objects inside arrays are not looked for.
    EXPECT_EQ(fields, std::vector<std::shared_ptr<Object>>{member});
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Invalid object in __dynamicFields"});
}

TEST(Object, FindAnnotationsMatchesExactNamesInOrder) {
    Object object;
    auto first = annotation("unit", TokenType::StringLiteral, "\"m\"");
    auto scale = annotation("scale", TokenType::Number, "2");
    auto second = annotation("unit", TokenType::StringLiteral, "\"mm\"");
    object.appendToAnnotations(first);
    object.appendToAnnotations(scale);
    object.appendToAnnotations(second);
    // Shared pointers compare by identity, so these must be the very annotations appended, in that
    // order, and not equal copies.
    EXPECT_EQ(object.findAnnotations("unit"), (std::vector<std::shared_ptr<Annotation>>{first, second}));
    EXPECT_TRUE(object.findAnnotations("Unit").empty());
    EXPECT_EQ(object.getAnnotations().size(), 3u);
}

TEST(Object, GetObjectFollowsObjectMembersOnly) {
    auto root = std::make_shared<Object>("root");
    auto a = std::make_shared<Object>();
    auto b = std::make_shared<Object>();
    root->setDynamic("a", obj(a));
    a->setDynamic("b", obj(b));
    root->setDynamic("list", Any::fromArray({obj(b)}));
    root->setDynamic("x", Any(1.0));
    EXPECT_EQ(root->getObject("a.b"), b);
    EXPECT_EQ(root->getObject("a"), a);
    // The array holds b, but a path cannot step into an array. This and the failures below give
    // null instead of an error.
    EXPECT_EQ(root->getObject("list.b"), nullptr);
    EXPECT_EQ(root->getObject("x"), nullptr);
    EXPECT_EQ(root->getObject("a.missing"), nullptr);
    EXPECT_EQ(root->getObject(""), nullptr);
    // For getObject the double dot is just an empty member name, which matches nothing. The value
    // readers in the next test read it as the start of an annotation name.
    EXPECT_EQ(root->getObject("a..b"), nullptr);
}

TEST(Object, PathReadersReadMembersAndAnnotations) {
    auto robot = std::make_shared<Object>("robot");
    auto body = std::make_shared<Object>("robot.body");
    robot->setDynamic("body", obj(body));
    robot->setDynamic("arm", Any(1.5));
    robot->setDynamic("count", Any(long(2)));
    robot->setDynamic("label", Any::fromString("R2"));
    robot->setDynamic("on", Any(true));
    // Two annotations share the name "mass", so the reader has to choose by kind: getNumber passes
    // over "heavy" and finds 12.5, while getString finds "heavy". In the same way getBool passes
    // over the number 1 to reach the false of "flag".
    robot->appendToAnnotations(annotation("mass", TokenType::StringLiteral, "\"heavy\""));
    robot->appendToAnnotations(annotation("mass", TokenType::Number, "12.5"));
    robot->appendToAnnotations(annotation("kind", TokenType::StringLiteral, "\"droid\""));
    robot->appendToAnnotations(annotation("flag", TokenType::Number, "1"));
    robot->appendToAnnotations(annotation("flag", TokenType::False, "false"));
    body->setDynamic("width", Any(0.25));
    body->setDynamic("name", Any::fromString("torso"));
    body->setDynamic("rigid", Any(false));
    body->appendToAnnotations(annotation("mass", TokenType::StringLiteral, "\"light\""));
    body->appendToAnnotations(annotation("density", TokenType::Number, "3"));

    EXPECT_EQ(robot->getNumber("arm"), 1.5);
    EXPECT_EQ(robot->getNumber("count"), 2.0);
    EXPECT_EQ(robot->getNumber(".mass"), 12.5);
    EXPECT_EQ(robot->getNumber("body.width"), 0.25);
    // The first dot ends the step into body and the second belongs to the annotation name, so this
    // reads density from body, not from robot.
    EXPECT_EQ(robot->getNumber("body..density"), 3.0);
    EXPECT_EQ(robot->getString("label"), "R2");
    EXPECT_EQ(robot->getString(".mass"), "heavy");
    EXPECT_EQ(robot->getString(".kind"), "droid");
    EXPECT_EQ(robot->getString("body.name"), "torso");
    EXPECT_EQ(robot->getString("body..mass"), "light");
    EXPECT_TRUE(robot->getBool("on"));
    EXPECT_FALSE(robot->getBool("body.rigid"));
    EXPECT_FALSE(robot->getBool(".flag"));

    struct Case {
        std::function<void()> read;
        std::string message;
    };
    // The two messages mark different failures. A last member that is missing or of the wrong kind
    // "does not represent" the type; an object missing on the way, as in nothing.x, or an absent
    // annotation "was not found". With arm.x the step fails because arm is a number. body..mass
    // does not fall back to robot's own 12.5, and the name at the end is that of the object the
    // call started on, even when the path leads into body.
    const std::vector<Case> cases = {
        {[&] { robot->getString("arm"); }, "Object::getString - arm does not represent a string in robot"},
        {[&] { robot->getString("missing"); }, "Object::getString - missing does not represent a string in robot"},
        {[&] { robot->getString("nothing.x"); }, "Object::getString - nothing.x was not found in robot"},
        {[&] { robot->getString("arm.x"); }, "Object::getString - arm.x was not found in robot"},
        {[&] { robot->getString("body.width"); }, "Object::getString - body.width does not represent a string in robot"},
        {[&] { robot->getString(".flag"); }, "Object::getString - .flag does not represent a string in robot"},
        {[&] { robot->getString(".none"); }, "Object::getString - .none was not found in robot"},
        {[&] { robot->getNumber("body..mass"); }, "Object::getNumber - body..mass does not represent a numeric in robot"},
        {[&] { robot->getNumber("label"); }, "Object::getNumber - label does not represent a numeric in robot"},
        {[&] { robot->getNumber(".kind"); }, "Object::getNumber - .kind does not represent a numeric in robot"},
        {[&] { robot->getNumber("body.missing.x"); }, "Object::getNumber - body.missing.x was not found in robot"},
        {[&] { robot->getBool("count"); }, "Object::getBool - count does not represent a bool in robot"},
        {[&] { robot->getBool(".mass"); }, "Object::getBool - .mass does not represent a bool in robot"},
        {[&] { robot->getBool("body..none"); }, "Object::getBool - body..none was not found in robot"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.read), c.message);
}

TEST(Object, TypedListingsSelectMembersOfOneClass) {
    auto owner = std::make_shared<Holder>();
    auto holder = std::make_shared<Holder>();
    auto plain = std::make_shared<Object>();
    owner->setDynamic("h", obj(holder));
    owner->setDynamic("p", obj(plain));
    owner->setDynamic("list", Any::fromArray({obj(std::make_shared<Holder>())}));
    // The unset typed member "part" is listed as an empty pointer and skipped.
    EXPECT_EQ(owner->getValues<Holder>(), std::vector<std::shared_ptr<Holder>>{holder});
    // Holder derives from Object, so h and p both match here. The unset part and the Holder inside
    // the array add nothing.
    EXPECT_EQ(owner->getValues<Object>().size(), 2u);
    auto entries = owner->getEntries<Holder>();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "h");
    EXPECT_EQ(entries[0].second, holder);
}

TEST(Object, OwnerIsHeldWeakly) {
    std::weak_ptr<Object> watchRoot;
    std::weak_ptr<Object> watchChild;
    std::shared_ptr<Object> child;
    {
        auto root = std::make_shared<Object>("root");
        child = std::make_shared<Object>("root.child");
        // root holds child through its member, so an owner link that also kept root alive would
        // form a cycle and neither would be freed.
        child->setOwner(root);
        root->setDynamic("child", obj(child));
        EXPECT_EQ(child->getOwner(), root);
        watchRoot = root;
        watchChild = child;
    }
    // The local pointer was root's last strong holder, so root is gone although child outlives the
    // block. getOwner then gives null rather than a stale pointer.
    EXPECT_TRUE(watchRoot.expired());
    EXPECT_EQ(child->getOwner(), nullptr);
    // Root's member went with root, which leaves this pointer as the last one holding the child.
    child.reset();
    EXPECT_TRUE(watchChild.expired());
}
