// The generator on test bundles that use what the standard bundles need:
// a base in another bundle, namespaces several levels deep, members narrowed
// at two levels, every member kind, natives of every parameter kind,
// operators, refused empty objects, and hand-written onInit and constructor
// hooks.

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

#include "bundles/Alpha/Alpha.h"
#include "bundles/Beta/Beta.h"
#include "bundles/Gamma/Gamma.h"
#include "bundles/tests/GeneratedSchemeChecks.h"

namespace {

using Korvo::Core::Any;
using Korvo::Core::EvaluatorContext;
using Korvo::Core::Object;
using namespace Korvo::Alpha::Parts;
using namespace Korvo::Beta::Sub;

// Runs the registrations in the order given on one fresh context, so that bundles which build on
// each other end up side by side in it.
EvaluatorContext registeredBy(std::initializer_list<void (*)(EvaluatorContext*)> registrations) {
    EvaluatorContext c;
    for (auto registration : registrations) {
        registration(&c);
    }
    return c;
}

EvaluatorContext& context() {
    // Built at the first call and then shared by the tests, so each registration runs once per
    // process. Tests must not change it, as later ones compare its exact contents.
    static EvaluatorContext registered = registeredBy({Alpha_register_factories, Beta_register_factories});
    return registered;
}

// Gamma registers operators, which the other two have none of, in a context of its own.
EvaluatorContext& gammaContext() {
    static EvaluatorContext registered = registeredBy({Gamma_register_factories});
    return registered;
}

Any obj(std::shared_ptr<Object> object) { return Any(std::move(object)); }

TEST(GeneratedBundles, FollowTheGeneratedScheme) {
    // Called for its side effect: registration has to come before the checks look at the classes.
    // The same holds for gammaContext below.
    context();
    Korvo::Bundles::SchemeChecks::checkAll(Alpha_generated_classes());
    Korvo::Bundles::SchemeChecks::checkAll(Beta_generated_classes());
    gammaContext();
    Korvo::Bundles::SchemeChecks::checkAll(Gamma_generated_classes());
}

TEST(GeneratedBundles, RegisterEveryClassUnderItsNamespacedKey) {
    // Gathered into a set, so that the comparison does not depend on the order of the factories,
    // yet fails for a missing as well as for an extra class.
    std::set<std::string> factories;
    for (const auto& entry : context().factories) {
        factories.insert(entry.first);
    }
    EXPECT_EQ(factories, (std::set<std::string>{"Alpha::Parts::Deep::Part", "Alpha::Parts::Deep::SpecialPart",
                                                "Alpha::Parts::Deep::VerySpecialPart", "Alpha::Parts::Holder",
                                                "Alpha::Thing", "Beta::Sub::Codes", "Beta::Sub::NarrowHolder",
                                                "Beta::Sub::NarrowerHolder", "Beta::Sub::SubSystem",
                                                "Beta::Sub::System"}));
    EXPECT_EQ(context().staticMethods.count("Alpha::Thing::make"), 1u);
    EXPECT_EQ(context().staticMethods.count("Beta::Sub::System::twice"), 1u);
    // Together with the two lookups above, the size shows that no other static method was
    // registered.
    EXPECT_EQ(context().staticMethods.size(), 2u);
    // Instance methods are looked up in a table of their class, not in the context.
    EXPECT_EQ(Korvo::Alpha::Thing::methodTable().count("describe"), 1u);
    EXPECT_EQ(System::methodTable().count("count"), 1u);
    EXPECT_TRUE(context().binaryOperatorMethods.empty());
}

TEST(GeneratedBundles, TypeListRunsThroughEveryLevelAcrossBundles) {
    auto holder = context().factories.at("Beta::Sub::NarrowerHolder")();
    // The list runs from the root class down to the object's own class, and crosses from Alpha to
    // Beta between Holder and NarrowHolder.
    EXPECT_EQ(holder->getTypeList(),
              (std::vector<std::string>{"Korvo::Core::Object", "Korvo::Alpha::Parts::Holder",
                                        "Korvo::Beta::Sub::NarrowHolder", "Korvo::Beta::Sub::NarrowerHolder"}));
}

TEST(GeneratedBundles, NarrowedMembersUseTheNarrowestClassAtEveryLevel) {
    auto holder = std::make_shared<NarrowerHolder>();
    // NarrowerHolder wants a VerySpecialPart, so the assignment stores nothing at all: even the
    // widest level, read by the qualified call, is still empty.
    holder->setDynamic("part", obj(std::make_shared<Deep::SpecialPart>()));
    EXPECT_EQ(holder->Holder::part(), nullptr) << "a SpecialPart is too wide for the deepest level";
    EXPECT_TRUE(holder->getDynamic("part").isUndefined());
    EXPECT_EQ(holder->objectAt("part"), nullptr);

    auto part = std::make_shared<Deep::VerySpecialPart>();
    holder->setDynamic("part", obj(part));
    EXPECT_EQ(holder->part(), part);
    EXPECT_EQ(holder->objectAt("part"), part.get());
    // The qualified calls read the same member as the wider levels declare it; all of them must
    // give the one object stored.
    EXPECT_EQ(holder->NarrowHolder::part(), part);
    EXPECT_EQ(holder->Holder::part(), part);

    // Only the first of the three elements fits the narrowest class. The others read as null but
    // keep their places, so the size stays 3 and indexes still match the stored array.
    std::vector<Any> parts{obj(part), obj(std::make_shared<Deep::SpecialPart>()), obj(std::make_shared<Deep::Part>())};
    holder->setDynamic("parts", Any(std::move(parts)));
    auto narrowed = holder->parts();
    ASSERT_EQ(narrowed.size(), 3u);
    EXPECT_EQ(narrowed[0], part);
    EXPECT_EQ(narrowed[1], nullptr);
    EXPECT_EQ(narrowed[2], nullptr);
}

TEST(GeneratedBundles, WiderObjectStoredBelowReadsEmptyButIsStillInitialised) {
    auto holder = std::make_shared<NarrowHolder>();
    auto wide = std::make_shared<Deep::Part>();
    // The qualified call goes past the check of NarrowHolder, which would refuse the object, and
    // stores it as plain Holder allows. That gives a member whose content is wider than its
    // narrowed type.
    holder->Holder::setDynamic("part", obj(wide));
    EXPECT_EQ(holder->part(), nullptr);
    EXPECT_TRUE(holder->getDynamic("part").isUndefined());
    EXPECT_EQ(holder->objectAt("part"), nullptr);
    // The object is still there for whoever asks at the level of Holder; only the narrowed views
    // hide it.
    EXPECT_EQ(holder->Holder::objectAt("part"), wide.get());
    EXPECT_EQ(holder->Holder::part(), wide);
    std::vector<std::shared_ptr<Object>> fields;
    holder->extractObjectFieldsTo(fields);
    EXPECT_EQ(fields, (std::vector<std::shared_ptr<Object>>{nullptr, nullptr})) << "owner, then the narrowed part";
    // Initialisation has to follow the stored object and not the narrowed view, which is null
    // here, or the wide part would never be initialised.
    holder->triggerOnInit();
    EXPECT_TRUE(wide->isInitialized());
}

TEST(GeneratedBundles, ListingsMergeTheLevelsInNameOrder) {
    auto holder = std::make_shared<NarrowerHolder>();
    std::vector<std::pair<std::string, Any>> entries;
    holder->extractEntriesTo(entries);
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.first);
    }
    // The members come from different levels of the class chain, but are listed as one sorted
    // sequence and not level by level.
    EXPECT_EQ(names, (std::vector<std::string>{"owner", "part", "parts", "tag"}));

    auto thing = std::make_shared<Korvo::Alpha::Thing>();
    // The vector is used again for the second object, so the holder's entries must go first.
    entries.clear();
    thing->extractEntriesTo(entries);
    names.clear();
    for (const auto& entry : entries) {
        names.push_back(entry.first);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"count", "counts", "flag", "flags", "label", "values", "weight"}));
}

TEST(GeneratedBundles, NativesConvertEveryParameterKind) {
    auto made = context().staticMethods.at("Alpha::Thing::make")({Any(std::string("box")), Any(4L), Any(true)});
    auto thing = std::dynamic_pointer_cast<Korvo::Alpha::Thing>(made.asObject());
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->label(), "box");
    EXPECT_EQ(thing->count(), 4);
    EXPECT_TRUE(thing->flag());
    try {
        // An Int is not taken as a Bool: 1 raises an exception instead of counting as true.
        context().staticMethods.at("Alpha::Thing::make")({Any(std::string("box")), Any(4L), Any(1L)});
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Any does not represent a Bool");
    }
    // Too few arguments do not throw; the call gives an undefined value.
    EXPECT_TRUE(context().staticMethods.at("Alpha::Thing::make")({Any(std::string("box"))}).isUndefined());

    std::vector<Any> marks{Any(true), Any(false)};
    // Thing::describe puts the prefix "a ", the label "box", a colon and the number of marks
    // together, which is 2 here, whatever their values.
    EXPECT_EQ(thing->callDynamic("describe", {Any(std::string("a ")), Any(std::move(marks))}),
              Any(std::string("a box:2")));

    auto part = std::make_shared<Deep::Part>();
    // The System is no Part, so it reaches the native as a null pointer. The native appends the
    // list to itself, so two elements become four: part, empty, part, empty.
    std::vector<Any> values{obj(part), obj(std::make_shared<System>())};
    auto doubled = context().staticMethods.at("Beta::Sub::System::twice")({Any(std::move(values))}).asArray();
    ASSERT_EQ(doubled.size(), 4u);
    EXPECT_EQ(doubled[0].asObject(), part);
    EXPECT_TRUE(doubled[1].isUndefined()) << "an element of another class is passed on empty";
}

TEST(GeneratedBundles, OperatorEntriesConvertTheirOperandsAndRefuseAnEmptyObject) {
    using Korvo::Gamma::Tile;
    // The key names the operand types after the operator, so that one operator can have an entry
    // for each combination of operands.
    const auto& times = gammaContext().binaryOperatorMethods.at("Gamma::operator_*::Gamma.Tile::Real");
    const auto& negate = gammaContext().unaryOperatorMethods.at("Gamma::operator_-::Gamma.Tile");
    auto tile = Tile::make(2.0, "t");
    // The Int 3 is converted to 3.0, and the tile of width 2.0 comes back as a new one of width
    // 2.0 * 3.0 = 6.0. The count of 1 starts in constructFields and is copied over by scaled.
    auto tripled = std::dynamic_pointer_cast<Tile>(times(obj(tile), Any(3L)).asObject());
    ASSERT_NE(tripled, nullptr);
    EXPECT_EQ(tripled->width(), 6.0) << "an Int operand is taken as a Real";
    EXPECT_EQ(tripled->count(), 1) << "set by the hand-written constructor hook";
    // Negation scales by -1.0, and the operand itself is unchanged, so the width is -2.0 and not
    // -6.0.
    EXPECT_EQ(std::dynamic_pointer_cast<Tile>(negate(obj(tile)).asObject())->width(), -2.0);

    // A Stack converts to an empty Tile pointer. The entry must return undefined before it calls
    // the operator, which dereferences its tile.
    auto notATile = obj(std::make_shared<Korvo::Gamma::Tiles::Stack>());
    EXPECT_TRUE(times(notATile, Any(1.0)).isUndefined());
    EXPECT_TRUE(negate(notATile).isUndefined());
}

TEST(GeneratedBundles, NativesRefuseAnEmptyObjectUnlessTheFactsAcceptIt) {
    using Korvo::Gamma::Tile;
    using Korvo::Gamma::Tiles::Stack;
    auto tile = Tile::make(1.0, "t");
    std::vector<Any> tiles{obj(tile)};
    auto made = gammaContext().staticMethods.at("Gamma::Tiles::Stack::of")({Any(std::move(tiles)), obj(tile)});
    auto stack = std::dynamic_pointer_cast<Stack>(made.asObject());
    ASSERT_NE(stack, nullptr);
    // Sets a count other than 1 first, so that the 1 checked below can only come from the call of
    // number, which writes the size of the stack.
    tile->setDynamic("count", Any(5L));
    EXPECT_TRUE(stack->callDynamic("number", {obj(tile)}).isUndefined()) << "a native without result";
    EXPECT_EQ(tile->count(), 1) << "numbered by a stack of one tile";
    // The native would dereference an empty tile.
    EXPECT_TRUE(stack->callDynamic("number", {obj(std::make_shared<Stack>())}).isUndefined());

    // The second argument is no Tile, so it arrives as an empty top; this is the case in which the
    // method must run all the same.
    made = gammaContext().staticMethods.at("Gamma::Tiles::Stack::of")({Any(std::vector<Any>{obj(tile)}),
                                                                       obj(std::make_shared<Stack>())});
    stack = std::dynamic_pointer_cast<Stack>(made.asObject());
    ASSERT_NE(stack, nullptr) << "an empty top is accepted";
    EXPECT_EQ(stack->top(), nullptr);
    // onInit fills the top only when it is empty and there are tiles, so the single tile of the
    // stack moves up.
    stack->triggerOnInit();
    EXPECT_EQ(stack->top(), tile) << "the hand-written onInit put the last tile on top";
}

TEST(GeneratedBundles, HandWrittenHooksRun) {
    context();  // fills the method tables
    Codes codes;
    // The values come from constructFields, which runs during construction; nothing is set here.
    EXPECT_EQ(codes.first(), 1);
    EXPECT_EQ(codes.getDynamic("second"), Any(2L));

    auto root = std::make_shared<System>();
    auto child = std::make_shared<SubSystem>();
    root->setDynamic("child", obj(child));
    // The root counts itself and asks its child, which has none of its own: 1 + 1 = 2.
    EXPECT_EQ(root->callDynamic("count", {}), Any(2L));
    root->triggerOnInit();
    // The second trigger must have no effect. onInit adds one to inits at each run, so a repeat
    // would leave 2 there.
    root->triggerOnInit();
    EXPECT_EQ(root->getDynamic("inits"), Any(1L));
    EXPECT_EQ(child->getDynamic("inits"), Any(1L));
    // onInit records whether the child was already initialised when it ran, so true means that
    // children are initialised before the object that holds them.
    EXPECT_EQ(root->getDynamic("child_first"), Any(true));
}

TEST(GeneratedBundles, ACycleOfSingleMembersInitialisesEachOnce) {
    auto a = std::make_shared<SubSystem>();
    auto b = std::make_shared<SubSystem>();
    a->setDynamic("child", obj(b));
    b->setDynamic("child", obj(a));
    // Starting at a, the walk reaches b and from there a again. It has to stop at an object
    // already begun, otherwise it would not end or would count a twice.
    a->triggerOnInit();
    EXPECT_EQ(a->getDynamic("inits"), Any(1L));
    EXPECT_EQ(b->getDynamic("inits"), Any(1L));
    // Break the cycle, so both are freed.
    b->setDynamic("child", obj(std::make_shared<SubSystem>()));
}

}  // namespace
