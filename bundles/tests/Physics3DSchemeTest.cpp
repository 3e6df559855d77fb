// The generated-class scheme on every Physics3D class, and what the bundle
// adds to it: members narrowed over several levels (bodies, the mates'
// connectors and property families) and initialisation order. The listings
// of every class are in Physics3DListingsTest.

#include <gtest/gtest.h>

#include "bundles/tests/AnyObject.h"
#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/tests/GeneratedSchemeChecks.h"

namespace {

using namespace Korvo::Bundles::SchemeChecks;
using Korvo::Core::Any;
using Korvo::Core::EvaluatorContext;
using Korvo::Core::Object;
namespace P = Korvo::Physics;
namespace P3 = Korvo::Physics3D;
using List = std::vector<std::string>;
using Objects = std::vector<std::shared_ptr<Object>>;

// The context is built once, by the lambda on the first call, and then shared by the tests through
// a const reference, so no test can change it for another. Registration starts with Math and ends
// with Physics3D, the bundle that builds on the other two.
const EvaluatorContext& registered() {
    static EvaluatorContext context = [] {
        EvaluatorContext c;
        Math_register_factories(&c);
        Physics_register_factories(&c);
        Physics3D_register_factories(&c);
        return c;
    }();
    return context;
}

std::vector<ClassInfo> physics3DClasses() {
    // Called for its effect and not its result: the registrations have then run before the class
    // list is handed to a check.
    registered();
    return Physics3D_generated_classes();
}

// A new object of the Physics3D class with this key below "Physics3D::".
std::shared_ptr<Object> make(const std::string& key) { return registered().factories.at("Physics3D::" + key)(); }

using KorvoBundleTest::object;

// Writes its label into a shared log when its initialisation reaches onInit.
template <typename Base>
class Recording : public Base {
public:
    // The object keeps a reference to the log, so the vector must outlive it; the tests declare
    // the log first for that reason. Base is default constructed. In the initialiser list the name
    // in brackets is the parameter, which hides the member of the same name.
    Recording(std::vector<std::string>& log, std::string label) : log(log), label(std::move(label)) {}
    // Replaces the base class's onInit without calling it. An entry is added on each run, so an
    // object initialised twice would show up twice in the log.
    void onInit() override { log.push_back(label); }

private:
    std::vector<std::string>& log;
    std::string label;
};

TEST(Physics3DScheme, CoversEveryClassOfTheBundle) { EXPECT_EQ(Physics3D_generated_classes().size(), 104u); }

// This test and the six after it hand the complete class list to the shared scheme checks, so a
// class added to the bundle is covered without a change here.
TEST(Physics3DScheme, TypeListRunsFromObjectToTheClass) { checkTypeListRunsFromObjectToTheClass(physics3DClasses()); }

TEST(Physics3DScheme, ListingsAreSortedCompleteAndEndWithDynamicMembers) {
    checkListingsAreSortedCompleteAndEndWithDynamicMembers(physics3DClasses());
}

TEST(Physics3DScheme, EveryMemberReadsBackWhatWasWritten) {
    checkEveryMemberReadsBackWhatWasWritten(physics3DClasses());
}

TEST(Physics3DScheme, WrongKindThrowsTheExactTextAndKeepsTheOldValue) {
    checkWrongKindThrowsTheExactTextAndKeepsTheOldValue(physics3DClasses());
}

TEST(Physics3DScheme, ObjectOfAnotherClassIsStoredEmpty) { checkObjectOfAnotherClassIsStoredEmpty(physics3DClasses()); }

TEST(Physics3DScheme, UnknownMethodReturnsUndefinedWithoutGrowingTheTable) {
    checkUnknownMethodReturnsUndefinedWithoutGrowingTheTable(physics3DClasses());
}

TEST(Physics3DScheme, ObjectAtAnswersAsGetDynamic) { checkObjectAtAnswersAsGetDynamic(physics3DClasses()); }

TEST(Physics3DScheme, TypeListsRunThroughTheMathAndPhysicsBases) {
    // Lists start at the root object and end at the class itself. The path often crosses from
    // Physics into Physics3D between classes of the same name: Box passes through the
    // ContactGeometry of both bundles, and StructuralPlane through both System classes.
    const std::vector<std::pair<std::string, List>> cases{
        {"Transform", {"Korvo::Core::Object", "Korvo::Math::AffineTransform", "Korvo::Physics3D::Transform"}},
        {"StructuralPlane",
         {"Korvo::Core::Object", "Korvo::Physics::System", "Korvo::Physics3D::System",
          "Korvo::Physics3D::StructuralComponent", "Korvo::Physics3D::StructuralPlane"}},
        {"Charges::Box",
         {"Korvo::Core::Object", "Korvo::Physics::Charges::Charge", "Korvo::Physics::Charges::ContactGeometry",
          "Korvo::Physics3D::Charges::ContactGeometry", "Korvo::Physics3D::Charges::Box"}},
        {"Interactions::DampedElasticHinge",
         {"Korvo::Core::Object", "Korvo::Physics::Interactions::Interaction", "Korvo::Physics3D::Interactions::Mate",
          "Korvo::Physics3D::Interactions::Hinge", "Korvo::Physics3D::Interactions::ElasticHinge",
          "Korvo::Physics3D::Interactions::DampedElasticHinge"}},
        {"Interactions::Friction::BodyOrientedDryConeFriction",
         {"Korvo::Core::Object", "Korvo::Physics::Interactions::Friction::DefaultFriction",
          "Korvo::Physics::Interactions::Friction::DefaultDryFriction",
          "Korvo::Physics3D::Interactions::Friction::DefaultOrientedDryFriction",
          "Korvo::Physics3D::Interactions::Friction::DefaultBodyOrientedDryFriction",
          "Korvo::Physics3D::Interactions::Friction::BodyOrientedDryConeFriction"}},
        {"Signals::MateConnector::PositionOutput",
         {"Korvo::Core::Object", "Korvo::Physics::Signals::Output", "Korvo::Physics3D::Signals::MateConnector::Output",
          "Korvo::Physics3D::Signals::MateConnector::PositionOutput"}},
    };
    for (const auto& [key, types] : cases) {
        EXPECT_EQ(make(key)->getTypeList(), types) << key;
    }
}

TEST(Physics3DScheme, RigidBodyNarrowsInertiaAndKinematics) {
    auto body = std::make_shared<P3::Bodies::RigidBody>();
    // A body made directly in C++ starts with both members empty. Defaults are filled in when a
    // model is evaluated, not by the constructor.
    EXPECT_EQ(objectFields(*body), (Objects{nullptr, nullptr}));

    // Both objects belong to base classes of what a RigidBody accepts. Writing them does not
    // throw; the slot is simply left empty.
    body->setDynamic("inertia", object(std::make_shared<P::Bodies::Inertia>()));
    body->setDynamic("kinematics", object(std::make_shared<P3::Bodies::Kinematics>()));
    // Read through the Physics level, whose getter would show any Physics inertia. Null here means
    // that the value was never stored, not just that a narrower getter hid it.
    EXPECT_EQ(body->P::Bodies::Body::inertia(), nullptr) << "a Physics inertia is too wide";
    EXPECT_EQ(body->P::Bodies::Body::kinematics(), nullptr) << "plain kinematics are too wide";

    auto inertia = std::make_shared<P3::Bodies::Inertia>();
    auto kinematics = std::make_shared<P3::Bodies::RigidBodyKinematics>();
    body->setDynamic("inertia", object(inertia));
    body->setDynamic("kinematics", object(kinematics));
    // The getters of all levels look at one slot, so kinematics written once must come back as the
    // same object from RigidBody, from the Physics3D Body and from the Physics Body.
    EXPECT_EQ(body->inertia(), inertia);
    EXPECT_EQ(body->kinematics(), kinematics);
    EXPECT_EQ(body->P3::Bodies::Body::kinematics(), kinematics);
    EXPECT_EQ(body->P::Bodies::Body::kinematics(), kinematics);
    EXPECT_EQ(objectFields(*body), (Objects{inertia, kinematics}));

    // A body that is not rigid keeps plain kinematics and any Physics inertia.
    P3::Bodies::Body plain;
    // The same two kinds of object that the rigid body refused above. The plain body must take
    // them, which places the narrowing in RigidBody and not in its base.
    auto wide = std::make_shared<P::Bodies::Inertia>();
    auto plainKinematics = std::make_shared<P3::Bodies::Kinematics>();
    plain.setDynamic("inertia", object(wide));
    plain.setDynamic("kinematics", object(plainKinematics));
    EXPECT_EQ(plain.getDynamic("inertia"), object(wide));
    EXPECT_EQ(plain.kinematics(), plainKinematics);

    // Stored wide through the declaring level, a narrowed member reads empty.
    body->P::Bodies::Body::setDynamic("kinematics", object(plainKinematics));
    // The qualified write bypassed RigidBody's own check, so the slot now holds plain kinematics.
    // The narrow getter casts on reading and gives null, and the dynamic read and the field list
    // follow it. Code that uses kinematics() must therefore cope with null even when something is
    // stored. The inertia is untouched.
    EXPECT_EQ(body->kinematics(), nullptr);
    EXPECT_TRUE(body->getDynamic("kinematics").isUndefined());
    EXPECT_EQ(objectFields(*body), (Objects{inertia, nullptr}));
}

TEST(Physics3DScheme, MateNarrowsItsChargesToMateConnectors) {
    auto mate = make("Interactions::Hinge");
    auto first = std::make_shared<P3::Charges::MateConnector>();
    auto world = std::make_shared<P3::Charges::World>();
    // Three charges go in: a connector, a box and the world. The box is the one that is not a
    // MateConnector, and it sits in the middle so that a shift in the list would be noticed.
    mate->setDynamic("charges",
                     Any(std::vector<Any>{object(first), object(std::make_shared<P3::Charges::Box>()), object(world)}));
    auto hinge = std::dynamic_pointer_cast<P3::Interactions::Mate>(mate);
    ASSERT_NE(hinge, nullptr);
    auto charges = hinge->charges();
    // The unsuitable entry becomes null and is not removed, so later charges keep their index:
    // world stays at 2. World passes because it is a MateConnector itself.
    EXPECT_EQ(charges, (std::vector<std::shared_ptr<P3::Charges::MateConnector>>{first, nullptr, world}));
    // The wide getter would return the box if it were still there. Null at index 1 shows that it
    // was dropped on writing, while the length of three was kept.
    EXPECT_EQ(hinge->P::Interactions::Interaction::charges().size(), 3u);
    EXPECT_EQ(hinge->P::Interactions::Interaction::charges()[1], nullptr) << "a geometry is no connector";
    // Seen dynamically, the empty entry is an undefined Any and not an object that holds null.
    EXPECT_EQ(mate->getDynamic("charges"), Any(std::vector<Any>{object(first), Any(), object(world)}));
    EXPECT_EQ(objectFields(*mate).size(), 5u) << "the charges are not listed";
}

struct NarrowingCase {
    const char* mate;    // below "Physics3D::Interactions::"
    const char* member;  // damping, deformation, breakableness or slack
    const char* value;   // below "Physics3D::Interactions::"
    // Whether the mate must accept the value; if not, the member reads undefined afterwards.
    bool kept;
};

// The qualified calls pick Mate's own getters, whatever narrower ones a subclass has, and so show
// what the shared slot really holds. A name that matches none of the three comparisons is read as
// slack, so a misspelt one would not be reported.
std::shared_ptr<Object> storedProperty(const P3::Interactions::Mate& mate, const std::string& member) {
    if (member == "damping") return mate.P3::Interactions::Mate::damping();
    if (member == "deformation") return mate.P3::Interactions::Mate::deformation();
    if (member == "breakableness") return mate.P3::Interactions::Mate::breakableness();
    return mate.slack();
}

TEST(Physics3DScheme, MatesNarrowTheirPropertiesPerJointKind) {
    // The rows show where a limit begins. Hinge refuses DefaultMateDamping, which is too wide, and
    // DefaultPrismaticDamping, which belongs to another joint. ElasticHinge narrows the
    // deformation but still takes DefaultHingeDamping; DampedElasticHinge refuses that as well,
    // yet keeps Hinge's rule for breakableness. Slack is not narrowed by joint kind, so a Hinge
    // accepts ConstantPrismaticSlack.
    const std::vector<NarrowingCase> cases{
        {"Mate", "damping", "Damping::DefaultLockDamping", true},
        {"Hinge", "damping", "Damping::DefaultHingeDamping", true},
        {"Hinge", "damping", "Damping::HingeMechanicalDamping", true},
        {"Hinge", "damping", "Damping::DefaultPrismaticDamping", false},
        {"Hinge", "damping", "Damping::DefaultMateDamping", false},
        {"Hinge", "deformation", "Deformation::DefaultHingeDeformation", true},
        {"Hinge", "deformation", "Deformation::DefaultLockDeformation", false},
        {"Hinge", "breakableness", "Breakableness::HingeLimitStressBreakablenessBreakableness", true},
        {"Hinge", "breakableness", "Breakableness::DefaultCylindricalBreakableness", false},
        {"Hinge", "slack", "Slack::ConstantPrismaticSlack", true},
        {"ElasticHinge", "damping", "Damping::DefaultHingeDamping", true},
        {"ElasticHinge", "deformation", "Deformation::HingeElasticityDeformation", true},
        {"ElasticHinge", "deformation", "Deformation::DefaultHingeDeformation", false},
        {"DampedElasticHinge", "damping", "Damping::HingeMechanicalDamping", true},
        {"DampedElasticHinge", "damping", "Damping::DefaultHingeDamping", false},
        {"DampedElasticHinge", "deformation", "Deformation::DefaultHingeDeformation", false},
        {"DampedElasticHinge", "breakableness", "Breakableness::DefaultHingeBreakableness", true},
        {"Prismatic", "damping", "Damping::DefaultPrismaticDamping", true},
        {"Prismatic", "damping", "Damping::DefaultHingeDamping", false},
        {"DampedElasticPrismatic", "damping", "Damping::PrismaticMechanicalDamping", true},
        {"DampedElasticPrismatic", "deformation", "Deformation::PrismaticElasticityDeformation", true},
        {"DampedElasticPrismatic", "deformation", "Deformation::DefaultPrismaticDeformation", false},
        {"Cylindrical", "deformation", "Deformation::CylindricalElasticityDeformation", true},
        {"Cylindrical", "damping", "Damping::DefaultLockDamping", false},
        {"Lock", "breakableness", "Breakableness::LockLimitStressBreakableness", true},
        {"Lock", "breakableness", "Breakableness::DefaultHingeBreakableness", false},
    };
    for (const auto& c : cases) {
        // All rows share the assertions below, so the trace puts mate, member and value into any
        // failure message.
        SCOPED_TRACE(std::string(c.mate) + "." + c.member + " <- " + c.value);
        auto mate = make(std::string("Interactions::") + c.mate);
        auto value = make(std::string("Interactions::") + c.value);
        mate->setDynamic(c.member, object(value));
        // A refused value reads as undefined, the same as a member that was never set.
        EXPECT_EQ(mate->getDynamic(c.member), c.kept ? object(value) : Any());
        const auto& asMate = dynamic_cast<const P3::Interactions::Mate&>(*mate);
        // Checking Mate's level too separates a refused value from a hidden one: had the write
        // stored it, this getter would return it although the narrow one gives nothing.
        EXPECT_EQ(storedProperty(asMate, c.member), c.kept ? value : nullptr) << "one slot, in Mate";
    }
}

TEST(Physics3DScheme, EveryLevelOfADampedElasticHingeReadsTheSameSlot) {
    P3::Interactions::DampedElasticHinge hinge;
    auto damping = std::make_shared<P3::Interactions::Damping::HingeMechanicalDamping>();
    auto deformation = std::make_shared<P3::Interactions::Deformation::HingeElasticityDeformation>();
    // The unqualified write goes through the rules of the most derived class, and the values
    // chosen here satisfy the narrowest of them.
    hinge.setDynamic("damping", object(damping));
    hinge.setDynamic("deformation", object(deformation));
    EXPECT_EQ(hinge.damping(), damping);
    EXPECT_EQ(hinge.P3::Interactions::Hinge::damping(), damping);
    EXPECT_EQ(hinge.P3::Interactions::Mate::damping(), damping);
    EXPECT_EQ(hinge.deformation(), deformation) << "ElasticHinge's narrowing, inherited";

    // A hinge damping stored through Hinge's level is visible there only.
    hinge.P3::Interactions::Hinge::setDynamic(
        "damping", object(std::make_shared<P3::Interactions::Damping::DefaultHingeDamping>()));
    // The write through Hinge replaced the damping with a DefaultHingeDamping. That satisfies
    // Hinge but is no HingeMechanicalDamping, so the most derived getter returns null while
    // Hinge's still finds the object.
    EXPECT_EQ(hinge.damping(), nullptr);
    EXPECT_NE(hinge.P3::Interactions::Hinge::damping(), nullptr);
    auto fields = objectFields(hinge);
    // Asserted and not just expected, because the lines below index into the list.
    ASSERT_EQ(fields.size(), 5u);  // breakableness, damping, deformation, friction, slack
    EXPECT_EQ(fields[1], nullptr) << "listed through the narrowest getter";
    EXPECT_EQ(fields[2], deformation);
}

TEST(Physics3DScheme, PropertyFamiliesNarrowTheirAxesInTheConcreteClasses) {
    using P::Interactions::Breakableness::LimitStressBreakableness;
    using P::Interactions::Breakableness::Unbreakable;
    using P::Interactions::Damping::ConstraintRelaxationTimeDamping;
    using P::Interactions::Damping::MechanicalDamping;
    using P::Interactions::Deformation::ElastoPlasticDeformation;
    using P::Interactions::Deformation::RigidDeformation;
    struct Case {
        const char* holder;  // below "Physics3D::Interactions::"
        // A finished object rather than a key, because these axis values are Physics classes and
        // make() builds Physics3D keys only.
        std::shared_ptr<Object> value;
        bool kept;
    };
    // The families follow one pattern. The default holder takes a simple value, such as
    // RigidDeformation; the concrete holder refuses that same value and takes its own kind, such
    // as ElastoPlasticDeformation. Without the first row of a family, a refusal could just as well
    // mean that nothing is ever accepted.
    const std::vector<Case> cases{
        {"Damping::DefaultHingeDamping", std::make_shared<ConstraintRelaxationTimeDamping>(), true},
        {"Damping::HingeMechanicalDamping", std::make_shared<ConstraintRelaxationTimeDamping>(), false},
        {"Damping::HingeMechanicalDamping", std::make_shared<MechanicalDamping>(), true},
        {"Deformation::DefaultHingeDeformation", std::make_shared<RigidDeformation>(), true},
        {"Deformation::HingeElasticityDeformation", std::make_shared<RigidDeformation>(), false},
        {"Deformation::HingeElasticityDeformation", std::make_shared<ElastoPlasticDeformation>(), true},
        {"Breakableness::DefaultHingeBreakableness", std::make_shared<Unbreakable>(), true},
        {"Breakableness::HingeLimitStressBreakablenessBreakableness", std::make_shared<Unbreakable>(), false},
        {"Breakableness::HingeLimitStressBreakablenessBreakableness", std::make_shared<LimitStressBreakableness>(),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        auto holder = make(std::string("Interactions::") + c.holder);
        holder->setDynamic("along_main", object(c.value));
        EXPECT_EQ(holder->getDynamic("along_main"), c.kept ? object(c.value) : Any());
        // Fields are listed alphabetically and along_cross comes first, which puts along_main at
        // index 1. A refused value still has its place in the list, as null.
        EXPECT_EQ(objectFields(*holder)[1], c.kept ? c.value : nullptr) << "along_main lists second";
        EXPECT_TRUE(holder->getDynamic("around_main").isUndefined()) << "a hinge leaves around_main free";
    }
}

TEST(Physics3DScheme, InitialisationRunsMembersFirstAndEachOnce) {
    // Declared before the objects that write to it, since they hold a reference to it.
    std::vector<std::string> log;
    auto hinge = std::make_shared<Recording<P3::Interactions::DampedElasticHinge>>(log, "hinge");
    // Stores a member in the hinge under the given name. It is generic because the recorders
    // passed in are all of different types.
    auto member = [&](auto made, const std::string& name) {
        hinge->setDynamic(name, object(made));
        return made;
    };
    using namespace P3::Interactions;
    // The members are set in exactly the reverse of the order expected below, slack first and
    // damping last, so the log cannot come out right by merely following the order of assignment.
    member(std::make_shared<Recording<Slack::ConstantHingeSlack>>(log, "slack"), "slack");
    member(std::make_shared<Recording<P::Interactions::Friction::DefaultFriction>>(log, "friction"), "friction");
    member(std::make_shared<Recording<Breakableness::DefaultHingeBreakableness>>(log, "breakableness"),
           "breakableness");
    member(std::make_shared<Recording<Deformation::HingeElasticityDeformation>>(log, "deformation"), "deformation");
    member(std::make_shared<Recording<Damping::HingeMechanicalDamping>>(log, "damping"), "damping");
    // The connector has a recorder too, so if the hinge did initialise its charges, the label
    // "connector" would appear in the log.
    auto connector = std::make_shared<Recording<P3::Charges::MateConnector>>(log, "connector");
    hinge->setDynamic("charges", Any(std::vector<Any>{object(connector)}));
    hinge->triggerOnInit();
    // The second call must add nothing: an object that has been initialised is not initialised
    // again, and neither are its members.
    hinge->triggerOnInit();
    // The hinge comes last, so its onInit may rely on finished members. Damping and deformation
    // run ahead of breakableness, so this is not the alphabetical order in which the fields are
    // listed.
    EXPECT_EQ(log, (List{"damping", "deformation", "breakableness", "friction", "slack", "hinge"}))
        << "visited by three levels, the damping runs once; the charges are not initialised";

    log.clear();
    // The position is set before the parent, but the parent must be initialised first, so again
    // the order does not come from the assignments. The parent body has no members of its own
    // here, and the empty ones are passed over without an entry.
    auto redirected = std::make_shared<Recording<P3::Charges::RedirectedMateConnector>>(log, "connector");
    redirected->setDynamic("position", object(std::make_shared<Recording<Korvo::Math::Vec3>>(log, "position")));
    redirected->setDynamic("redirected_parent",
                           object(std::make_shared<Recording<P3::Bodies::RigidBody>>(log, "parent")));
    redirected->triggerOnInit();
    EXPECT_EQ(log, (List{"parent", "position", "connector"}));

    log.clear();
    // Checks two levels of nesting: the position belongs to the transform, which belongs to the
    // system, so the log must run from the inside out.
    auto system = std::make_shared<Recording<P3::System>>(log, "system");
    auto transform = std::make_shared<Recording<P3::Transform>>(log, "transform");
    transform->setDynamic("position", object(std::make_shared<Recording<Korvo::Math::Vec3>>(log, "position")));
    system->setDynamic("local_transform", object(transform));
    // System declares no member called bodies, so this is kept as a dynamic one. It is still
    // initialised, after the declared transform and before the system itself.
    system->setDynamic("bodies", object(std::make_shared<Recording<P3::Bodies::RigidBody>>(log, "body")));
    system->triggerOnInit();
    system->triggerOnInit();
    EXPECT_EQ(log, (List{"position", "transform", "body", "system"}));
}

TEST(Physics3DScheme, SystemKeepsUnknownMembersAndListsThemAfterItsFields) {
    P3::System system;
    // Unset members differ by kind: a list member reads as an empty list, while an object member
    // reads as undefined.
    EXPECT_EQ(system.getDynamic("kinematically_controlled"), Any(std::vector<Any>{}));
    EXPECT_TRUE(system.getDynamic("local_transform").isUndefined());
    system.setDynamic("local_transform", object(std::make_shared<Korvo::Math::AffineTransform>()));
    EXPECT_TRUE(system.getDynamic("local_transform").isUndefined()) << "a Math transform is no Physics3D one";
    auto body = std::make_shared<P3::Bodies::RigidBody>();
    // The vector in the middle is no RigidBody and becomes null in its place. The body given twice
    // stays twice: the list neither closes gaps nor removes duplicates.
    system.setDynamic("kinematically_controlled",
                      Any(std::vector<Any>{object(body), object(Korvo::Math::Vec3::fromXYZ(0, 0, 0)), object(body)}));
    EXPECT_EQ(system.kinematically_controlled(),
              (std::vector<std::shared_ptr<P3::Bodies::RigidBody>>{body, nullptr, body}));
    // System has no field of this name, so a value of any kind can be kept under it, here a plain
    // number.
    system.setDynamic("bodies", Any(2.0));
    // Declared members come first and in alphabetical order, with the dynamic one behind them.
    // Sorting all three together would have put bodies at the front.
    EXPECT_EQ(entryNames(system), (List{"kinematically_controlled", "local_transform", "bodies"}));
    // Object members alone are counted here. The single null is local_transform, still empty after
    // the refused write; the list and the number under bodies do not appear.
    EXPECT_EQ(objectFields(system), (Objects{nullptr}));
}

}  // namespace
