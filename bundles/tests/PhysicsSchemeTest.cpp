// The generated-class scheme on every Physics and Physics1D class, and the
// narrowed members of both bundles: re-declared single members at two levels,
// narrowed arrays, and members visited more than once by initialisation.

#include <gtest/gtest.h>

#include "bundles/tests/AnyObject.h"
#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/tests/GeneratedSchemeChecks.h"

namespace {

using namespace Korvo::Bundles::SchemeChecks;
using Korvo::Core::Any;
using Korvo::Core::Object;
namespace P = Korvo::Physics;
namespace P1 = Korvo::Physics1D;

// Runs the shared scheme checks over the classes of both bundles, then tests by hand the members
// that a derived class re-declares with a narrower type. This function registers Math, Physics and
// Physics1D once per process and returns a new list, Physics first. Tests below write through
// setDynamic(), as a model would, and read back through the typed getters of several levels, which
// must agree on one slot. The last ones follow triggerOnInit() from an object into its members.
std::vector<ClassInfo> physicsClasses() {
    static const bool registered = [] {
        static Korvo::Core::EvaluatorContext context;
        Math_register_factories(&context);
        Physics_register_factories(&context);
        Physics1D_register_factories(&context);
        return true;
    }();
    (void)registered;
    std::vector<ClassInfo> classes;
    for (const auto* list : {&Physics_generated_classes(), &Physics1D_generated_classes()}) {
        classes.insert(classes.end(), list->begin(), list->end());
    }
    return classes;
}

using KorvoBundleTest::object;

// Counts how often initialisation reaches an object's onInit.
template <typename Base>
class Counting : public Base {
public:
    // Base::onInit() is not called from here, so a counted object does none of its own onInit
    // work. Wrap a class only where the number of visits is what matters.
    void onInit() override { ++inits; }
    int inits = 0;
};

// The shared checks loop over these lists and would pass on an empty one; the counts make sure
// that there is something to loop over.
TEST(PhysicsScheme, CoversEveryClassOfBothBundles) {
    EXPECT_EQ(Physics_generated_classes().size(), 63u);
    EXPECT_EQ(Physics1D_generated_classes().size(), 17u);
}

TEST(PhysicsScheme, TypeListRunsFromObjectToTheClass) { checkTypeListRunsFromObjectToTheClass(physicsClasses()); }

TEST(PhysicsScheme, ListingsAreSortedCompleteAndEndWithDynamicMembers) {
    checkListingsAreSortedCompleteAndEndWithDynamicMembers(physicsClasses());
}

TEST(PhysicsScheme, EveryMemberReadsBackWhatWasWritten) { checkEveryMemberReadsBackWhatWasWritten(physicsClasses()); }

TEST(PhysicsScheme, WrongKindThrowsTheExactTextAndKeepsTheOldValue) {
    checkWrongKindThrowsTheExactTextAndKeepsTheOldValue(physicsClasses());
}

TEST(PhysicsScheme, ObjectOfAnotherClassIsStoredEmpty) { checkObjectOfAnotherClassIsStoredEmpty(physicsClasses()); }

TEST(PhysicsScheme, UnknownMethodReturnsUndefinedWithoutGrowingTheTable) {
    checkUnknownMethodReturnsUndefinedWithoutGrowingTheTable(physicsClasses());
}

TEST(PhysicsScheme, ObjectAtAnswersAsGetDynamic) { checkObjectAtAnswersAsGetDynamic(physicsClasses()); }

TEST(PhysicsScheme, TypeListsFollowTheClassTreeAcrossBundles) {
    using List = std::vector<std::string>;
    // Physics1D classes extend Physics classes, so the list crosses from one bundle to the other
    // and names each level once, base first.
    EXPECT_EQ(P1::Bodies::RotationalBody().getTypeList(),
              (List{"Korvo::Core::Object", "Korvo::Physics::Bodies::Body", "Korvo::Physics1D::Bodies::Body",
                    "Korvo::Physics1D::Bodies::RotationalBody"}));
    EXPECT_EQ(P1::Interactions::RotationalVelocityMotor().getTypeList(),
              (List{"Korvo::Core::Object", "Korvo::Physics::Interactions::Interaction",
                    "Korvo::Physics::Interactions::Interaction1DOF", "Korvo::Physics1D::Interactions::VelocityMotor",
                    "Korvo::Physics1D::Interactions::RotationalVelocityMotor"}));
    EXPECT_EQ(P::Interactions::SurfaceContact::PatchElasticity().getTypeList(),
              (List{"Korvo::Core::Object", "Korvo::Physics::Interactions::Deformation::DefaultDeformation",
                    "Korvo::Physics::Interactions::Deformation::ElasticDeformation",
                    "Korvo::Physics::Interactions::SurfaceContact::PatchElasticity"}));
    // Two names are Object and the class itself: DefaultSlack has no level in between.
    EXPECT_EQ(P::Interactions::Slack::DefaultSlack().getTypeList().size(), 2u);
}

TEST(PhysicsScheme, ListingsRunOverInheritedMembersInByteOrder) {
    EXPECT_EQ(entryNames(P::Interactions::Interaction1DOF()),
              (std::vector<std::string>{"charges", "enabled", "max_effort", "min_effort"}));
    EXPECT_EQ(entryNames(P::Interactions::SurfaceContact::Model()),
              (std::vector<std::string>{"adhesion", "damping", "friction", "material_1", "material_2",
                                        "normal_deformation", "normal_restitution", "slack",
                                        "tangential_restitution"}));
    EXPECT_EQ(entryNames(P::Charges::ElasticMaterial()),
              (std::vector<std::string>{"breakableness", "damping", "density", "elasticity", "youngs_modulus"}));
    EXPECT_EQ(entryNames(P::Interactions::Friction::AsymmetricLimitFriction()),
              (std::vector<std::string>{"negative_limit", "positive_limit"}));
    // Members are merged across levels and not grouped by them: desired_speed, absent from the
    // Interaction1DOF listing above, stands between charges and enabled.
    EXPECT_EQ(entryNames(P1::Interactions::RotationalVelocityMotor()),
              (std::vector<std::string>{"charges", "desired_speed", "enabled", "max_effort", "min_effort"}));
    EXPECT_EQ(entryNames(P1::Signals::RotationalVelocityMotor1DVelocityInput()),
              (std::vector<std::string>{"motor", "reference_id", "type"}));
    EXPECT_TRUE(entryNames(P::System()).empty());
}

// kinematics is declared in Physics and narrowed twice, first to the one-dimensional class and
// then to the rotational one. The three getters are three views of one value.
TEST(PhysicsScheme, RotationalBodyReNarrowsKinematics) {
    auto body = std::make_shared<P1::Bodies::RotationalBody>();
    EXPECT_TRUE(body->getDynamic("inertia").isUndefined());
    EXPECT_TRUE(body->getDynamic("kinematics").isUndefined());
    EXPECT_EQ(objectFields(*body), (std::vector<std::shared_ptr<Object>>{nullptr, nullptr}));

    // LinearKinematics is a one-dimensional kinematics but not a rotational one. The write does
    // not throw; it leaves the slot empty at all three levels, so the wider getters do not return
    // the refused object either.
    body->setDynamic("kinematics", object(std::make_shared<P1::Bodies::LinearKinematics>()));
    EXPECT_EQ(body->kinematics(), nullptr);
    EXPECT_EQ(body->P1::Bodies::Body::kinematics(), nullptr);
    EXPECT_EQ(body->P::Bodies::Body::kinematics(), nullptr) << "stored as an empty pointer";

    auto rotational = std::make_shared<P1::Bodies::RotationalKinematics>();
    body->setDynamic("kinematics", object(rotational));
    EXPECT_EQ(body->kinematics(), rotational);
    EXPECT_EQ(body->P1::Bodies::Body::kinematics(), rotational);
    EXPECT_EQ(body->P::Bodies::Body::kinematics(), rotational);
    // Reading by name gives back the same object that was written, not a copy.
    EXPECT_EQ(body->getDynamic("kinematics"), object(rotational));
}

TEST(PhysicsScheme, LinearBodyReNarrowsKinematicsAndKeepsInertiaOfBody) {
    auto body = std::make_shared<P1::Bodies::LinearBody>();
    auto inertia = std::make_shared<P1::Bodies::Inertia>();
    body->setDynamic("inertia", object(inertia));
    // The refused write must touch its own slot alone: the inertia set just before is still there
    // at the end of the test.
    body->setDynamic("kinematics", object(std::make_shared<P1::Bodies::RotationalKinematics>()));
    EXPECT_EQ(body->kinematics(), nullptr);
    EXPECT_TRUE(body->getDynamic("kinematics").isUndefined());

    // A plain one-dimensional Kinematics is too wide for a LinearBody too.
    body->setDynamic("kinematics", object(std::make_shared<P1::Bodies::Kinematics>()));
    // The widest getter is asked on purpose. A narrow getter would also answer null for an object
    // that was stored but has the wrong type; this one shows that nothing was stored.
    EXPECT_EQ(body->P::Bodies::Body::kinematics(), nullptr);

    auto linear = std::make_shared<P1::Bodies::LinearKinematics>();
    body->setDynamic("kinematics", object(linear));
    EXPECT_EQ(body->kinematics(), linear);
    EXPECT_EQ(body->inertia(), inertia);
    // The fields come as inertia, then kinematics.
    EXPECT_EQ(objectFields(*body), (std::vector<std::shared_ptr<Object>>{inertia, linear}));
}

TEST(PhysicsScheme, WideObjectInANarrowedSlotReadsEmptyButIsStillInitialised) {
    auto body = std::make_shared<P1::Bodies::Body>();
    // The unqualified call is dispatched to the most derived class, whose narrower type applies,
    // so a plain Physics inertia is turned into an empty pointer.
    body->setDynamic("inertia", object(std::make_shared<P::Bodies::Inertia>()));
    EXPECT_EQ(body->P::Bodies::Body::inertia(), nullptr) << "written by name, the wide object is refused";

    // Written through the level that declares the slot, it is kept there.
    auto wide = std::make_shared<P::Bodies::Inertia>();
    // Naming the base class switches off virtual dispatch. The setter of the declaring level then
    // applies its own, wider type and keeps the object.
    body->P::Bodies::Body::setDynamic("inertia", object(wide));
    // The narrow getter and getDynamic() both see nothing, although the slot is filled. A null
    // from a narrow getter therefore does not prove that the slot is empty; the getter of the
    // declaring level does.
    EXPECT_EQ(body->inertia(), nullptr);
    EXPECT_TRUE(body->getDynamic("inertia").isUndefined());
    EXPECT_EQ(body->P::Bodies::Body::inertia(), wide);
    body->triggerOnInit();
    // Initialisation follows the slot as the declaring level sees it, so the object is reached
    // even though the narrow getter hides it.
    EXPECT_TRUE(wide->isInitialized());
}

TEST(PhysicsScheme, ElastoPlasticMaterialNarrowsElasticity) {
    P::Charges::ElastoPlasticDeformationMaterial material;
    // ElasticDeformation is the general class here and the slot wants the elasto-plastic one, so
    // the write leaves it empty.
    material.setDynamic("elasticity", object(std::make_shared<P::Interactions::Deformation::ElasticDeformation>()));
    EXPECT_EQ(material.elasticity(), nullptr);
    EXPECT_TRUE(material.getDynamic("elasticity").isUndefined());
    auto plastic = std::make_shared<P::Interactions::Deformation::ElastoPlasticDeformation>();
    material.setDynamic("elasticity", object(plastic));
    EXPECT_EQ(material.elasticity(), plastic);
    EXPECT_EQ(material.P::Charges::ElasticMaterial::elasticity(), plastic);
    EXPECT_EQ(material.getDynamic("elasticity"), object(plastic));
}

TEST(PhysicsScheme, ArraysAreNarrowedEntryByEntryAndReplacedOnEveryWrite) {
    auto mate = std::make_shared<P1::Interactions::Mate>();
    auto linear = std::make_shared<P1::Charges::LinearConnector>();
    auto rotational = std::make_shared<P1::Charges::RotationalConnector>();
    // The middle entry is a plain Charge, too wide for a Mate. Both connectors are accepted.
    mate->setDynamic("charges", Any(std::vector<Any>{object(linear), object(std::make_shared<P::Charges::Charge>()),
                                                     object(rotational)}));
    auto narrowed = mate->charges();
    // A refused entry keeps its place as an empty pointer. Three go in and three come out, so the
    // rotational connector stays at index 2 and does not move up to 1.
    ASSERT_EQ(narrowed.size(), 3u);
    EXPECT_EQ(narrowed[0], linear);
    EXPECT_EQ(narrowed[1], nullptr);
    EXPECT_EQ(narrowed[2], rotational);
    EXPECT_EQ(mate->P::Interactions::Interaction::charges()[1], nullptr) << "the wide getter sees the empty entry";
    // Read by name, the empty entry comes back as an undefined Any and not as an object holding
    // null.
    EXPECT_EQ(mate->getDynamic("charges"), Any(std::vector<Any>{object(linear), Any(), object(rotational)}));

    // One entry after three: a write replaces the array and does not append to it.
    mate->setDynamic("charges", Any(std::vector<Any>{object(linear)}));
    EXPECT_EQ(mate->charges().size(), 1u);

    try {
        // Entries are converted one at a time. The number at index 1 throws after linear has been
        // taken, so the rotational connector behind it does not get into the array.
        mate->setDynamic("charges", Any(std::vector<Any>{object(linear), Any(1.0), object(rotational)}));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Any does not represent an Object");
    }
    EXPECT_EQ(mate->charges().size(), 1u) << "the entries before the failing element stay";

    P::KinematicLock lock;
    lock.setDynamic("bodies", Any(std::vector<Any>{object(std::make_shared<P1::Bodies::Body>())}));
    // A value that is no array throws too, and the body stored one line earlier is gone
    // afterwards: the old contents are dropped before the new value is accepted. Code that catches
    // the error cannot count on the former list.
    EXPECT_THROW(lock.setDynamic("bodies", Any(2.0)), std::runtime_error);
    EXPECT_TRUE(lock.bodies().empty());
}

TEST(PhysicsScheme, InheritedMembersAreAnsweredByTheDeclaringLevel) {
    P1::Interactions::RotationalVelocityMotor motor;
    // The integer 3 is accepted for a real member and reads back as 3.0.
    motor.setDynamic("desired_speed", Any(3L));
    EXPECT_EQ(motor.desired_speed(), 3.0);
    motor.setDynamic("enabled", Any(false));
    EXPECT_FALSE(motor.enabled());
    P::Interactions::Friction::DryConeFriction cone;
    // The classes written to here inherit these members. A name that the derived level does not
    // know has to be passed on to its base, or the write would be lost.
    cone.setDynamic("coefficient", Any(0.25));
    EXPECT_EQ(cone.getDynamic("coefficient"), Any(0.25));
    P::Interactions::SurfaceContact::PatchElasticity patch;
    patch.setDynamic("stiffness", Any(1e6));
    EXPECT_EQ(patch.stiffness(), 1e6);
}

// VelocityMotor is the base of RotationalVelocityMotor, so it is too wide for both ports. The same
// motor object may then sit in two ports at once.
TEST(PhysicsScheme, PortsKeepOnlyTheNarrowerMotor) {
    auto plain = std::make_shared<P1::Interactions::VelocityMotor>();
    auto rotational = std::make_shared<P1::Interactions::RotationalVelocityMotor>();
    P1::Signals::RotationalVelocityMotor1DTorqueOutput torque;
    P1::Signals::RotationalVelocityMotor1DVelocityInput velocity;
    torque.setDynamic("motor", object(plain));
    velocity.setDynamic("motor", object(plain));
    EXPECT_EQ(torque.motor(), nullptr);
    EXPECT_EQ(velocity.motor(), nullptr);
    torque.setDynamic("motor", object(rotational));
    velocity.setDynamic("motor", object(rotational));
    EXPECT_EQ(torque.motor(), rotational);
    EXPECT_EQ(velocity.motor(), rotational);
}

TEST(PhysicsScheme, MembersVisitedAtSeveralLevelsAreInitialisedOnce) {
    auto body = std::make_shared<Counting<P1::Bodies::RotationalBody>>();
    auto kinematics = std::make_shared<Counting<P1::Bodies::RotationalKinematics>>();
    auto inertia = std::make_shared<Counting<P1::Bodies::Inertia>>();
    body->setDynamic("kinematics", object(kinematics));
    body->setDynamic("inertia", object(inertia));
    body->triggerOnInit();
    // The second trigger must do nothing. The first already meets kinematics at three levels, so
    // each count of 1 covers both repeated triggers and repeated visits.
    body->triggerOnInit();
    EXPECT_EQ(body->inits, 1);
    EXPECT_EQ(kinematics->inits, 1);
    EXPECT_EQ(inertia->inits, 1);

    P::Charges::ElastoPlasticDeformationMaterial material;
    auto plastic = std::make_shared<Counting<P::Interactions::Deformation::ElastoPlasticDeformation>>();
    // The same rule for a slot declared in ElasticMaterial and narrowed one level below: two
    // declarations, one object, one initialisation.
    material.setDynamic("elasticity", object(plastic));
    material.triggerOnInit();
    EXPECT_EQ(plastic->inits, 1);
}

// Charges are an exception to the way initialisation passes from an object to its members. The
// interaction ends up initialised while the charge it lists does not, so a charge has to be
// initialised by some other route.
TEST(PhysicsScheme, InteractionDoesNotInitialiseItsCharges) {
    P::Interactions::Interaction interaction;
    auto charge = std::make_shared<P::Charges::Charge>();
    interaction.setDynamic("charges", Any(std::vector<Any>{object(charge)}));
    interaction.triggerOnInit();
    EXPECT_TRUE(interaction.isInitialized());
    EXPECT_FALSE(charge->isInitialized());
}

}  // namespace
