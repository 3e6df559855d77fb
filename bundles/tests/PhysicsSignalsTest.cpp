// Signal type codes, input signals, signal values and value output signals:
// the hand-written makers and readers, directly and through the registeredSignals
// entries.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "bundles/tests/AnyObject.h"
#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"

namespace {

using Korvo::Core::Any;
using Korvo::Core::EvaluatorContext;
using Korvo::Core::Object;
using Korvo::Math::Vec3;
using namespace Korvo::Physics::Signals;

using KorvoBundleTest::object;

// Builds one context on first use and hands the same one to later callers, so both registrations
// run once through this helper. The lambda fills a mutable context and returns it, which lets the
// static itself be const. Callers look entries up with at(), since operator[] would need a mutable
// map and would add an empty entry for an unknown key.
const EvaluatorContext& registeredSignals() {
    static const EvaluatorContext context = [] {
        EvaluatorContext made;
        Math_register_factories(&made);
        Physics_register_factories(&made);
        return made;
    }();
    return context;
}

// Prefixes the key, so "AngleValue::create" looks up "Physics::Signals::AngleValue::create". A key
// that is not registered makes at() throw std::out_of_range, so an undefined result seen by a test
// comes from the entry itself and not from a failed lookup.
Any callStatic(const std::string& key, std::vector<Any> args) {
    return registeredSignals().staticMethods.at("Physics::Signals::" + key)(std::move(args));
}

// Gives null when the object is of another class, so the tests assert the result is not null
// before they read through it.
template <typename T>
std::shared_ptr<T> as(const Any& value) {
    return std::dynamic_pointer_cast<T>(value.asObject());
}

// Catches std::runtime_error only. The std::out_of_range that at() throws for an unknown key is a
// logic_error, so it passes through and fails the test instead of being taken for a refused
// argument. The marker returned when nothing is thrown differs from the expected messages, so a
// missing throw shows up as a plain mismatch.
std::string thrownBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "<nothing thrown>";
}

// The expected table is sorted by name, not by code, because the entries are listed in that order.
// "Angle" comes before "AngularAcceleration3D" since 'l' sorts before 'u' at the fourth character,
// although their codes are 4 and 14. A new code has to be put at its sorted place here.
TEST(SignalTypeCodes, NewObjectHoldsTheSeventeenCodesInByteOrderOfTheirNames) {
    InputOutputType codes;
    EXPECT_EQ(codes.Position1D(), 1);
    EXPECT_EQ(codes.ControlEvent(), 15);
    EXPECT_EQ(codes.Composite(), 17);
    EXPECT_EQ(codes.getDynamic("ControlEvent"), Any(15L));
    std::vector<std::pair<std::string, Any>> entries;
    codes.extractEntriesTo(entries);
    const std::vector<std::pair<std::string, long>> expected{
        {"Acceleration3D", 13}, {"Angle", 4},      {"AngularAcceleration3D", 14}, {"AngularVelocity1D", 7},
        {"AngularVelocity3D", 8}, {"Composite", 17}, {"ControlEvent", 15},          {"Force1D", 11},
        {"Force3D", 12},        {"Percentage", 16}, {"Position1D", 1},             {"Position3D", 2},
        {"RPY", 3},             {"Torque1D", 9},    {"Torque3D", 10},              {"Velocity1D", 5},
        {"Velocity3D", 6}};
    // An assertion rather than an expectation, because the loop indexes entries up to
    // expected.size() and would run past the end of a shorter list.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].first, expected[i].first);
        EXPECT_EQ(entries[i].second, Any(expected[i].second)) << expected[i].first;
    }
}

// The codes are fields of each object, not shared constants: after Angle is set to 40 on one
// object, a newly made one still answers 4.
TEST(SignalTypeCodes, AWriteChangesThatObjectOnlyAndRefusesAReal) {
    auto made = registeredSignals().factories.at("Physics::Signals::InputOutputType")();
    EXPECT_EQ(made->getDynamic("Angle"), Any(4L)) << "the factory's object holds the codes too";
    made->setDynamic("Angle", Any(40L));
    EXPECT_EQ(std::dynamic_pointer_cast<InputOutputType>(made)->Angle(), 40);
    EXPECT_EQ(InputOutputType().Angle(), 4);
    // The refusal goes by the kind of the Any and not by its number: 15.0 is whole and is still no
    // Int.
    EXPECT_EQ(thrownBy([&] { made->setDynamic("ControlEvent", Any(15.0)); }), "Any does not represent an Int");
    EXPECT_EQ(made->getDynamic("ControlEvent"), Any(15L));
    // A name the class does not declare reads as undefined instead of throwing, and a write to it
    // is kept under that name with the value as given. A misspelt field name is therefore not
    // reported by either call.
    EXPECT_TRUE(made->getDynamic("Unknown").isUndefined());
    made->setDynamic("Unknown", Any(1.0));
    EXPECT_EQ(made->getDynamic("Unknown"), Any(1.0));
}

TEST(InputSignals, NewInputHasAnEmptyReferenceId) {
    Input input;
    EXPECT_EQ(input.reference_id(), "");
    // Read by name, the unset id is an empty string and not undefined.
    EXPECT_EQ(input.getDynamic("reference_id"), Any(std::string()));
}

// create() takes the value and the target and nothing else: the name stays empty and the signal is
// not yet initialized, so initialization is a separate step for whoever needs it.
TEST(InputSignals, CreateSharesTheTargetAndStoresTheValueAsGiven) {
    auto input = std::make_shared<Input>();
    auto on = BoolInputSignal::create(true, input);
    EXPECT_TRUE(on->value());
    // Comparing shared pointers compares addresses, so this holds only if the signal refers to the
    // very same input and not to an equal copy.
    EXPECT_EQ(on->target(), input);
    EXPECT_EQ(on->getName(), "");
    EXPECT_EQ(on->getTypeList().back(), "Korvo::Physics::Signals::BoolInputSignal");
    EXPECT_FALSE(on->isInitialized());

    // NaN shows that the number is neither checked nor replaced on the way in. It compares unequal
    // to itself, which is why the check uses isnan instead of EXPECT_EQ.
    auto nan = RealInputSignal::create(std::numeric_limits<double>::quiet_NaN(), nullptr);
    EXPECT_TRUE(std::isnan(nan->value()));
    // A missing target has two faces: read by name it is undefined, but in the list of object
    // fields it keeps its place as a null pointer. Code that walks that list has to expect nulls.
    EXPECT_TRUE(nan->getDynamic("target").isUndefined());
    std::vector<std::shared_ptr<Object>> fields;
    nan->extractObjectFieldsTo(fields);
    EXPECT_EQ(fields, (std::vector<std::shared_ptr<Object>>{nullptr}));
    std::vector<std::pair<std::string, Any>> entries;
    nan->extractEntriesTo(entries);
    // The empty target is still listed as an entry, so the number of entries does not depend on
    // what is set.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "target");
    EXPECT_EQ(entries[1].first, "value");
}

// The registered entries take Any arguments and convert each one before they call the typed maker.
// An integer widens to a real, an object of another class becomes a null pointer, a value of
// another kind throws, and too few arguments give undefined.
TEST(InputSignals, CreateEntriesConvertTheirArguments) {
    auto input = std::make_shared<Input>();
    auto real = as<RealInputSignal>(callStatic("RealInputSignal::create", {Any(3L), object(input)}));
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->value(), 3.0);
    EXPECT_EQ(real->target(), input);
    // An Output is an object but not an Input, so the signal is still made, only without a target.
    auto untargeted = as<RealInputSignal>(callStatic("RealInputSignal::create", {Any(1.0), object(std::make_shared<Output>())}));
    ASSERT_NE(untargeted, nullptr);
    EXPECT_EQ(untargeted->target(), nullptr);
    auto on = as<BoolInputSignal>(callStatic("BoolInputSignal::create", {Any(true), object(input)}));
    ASSERT_NE(on, nullptr);
    EXPECT_TRUE(on->value());

    // Widening goes from integer to real only. A bool is not read as 1.0 here, and below 1 is not
    // read as true.
    EXPECT_EQ(thrownBy([&] { callStatic("RealInputSignal::create", {Any(true), object(input)}); }),
              "Any does not represent a Real");
    EXPECT_EQ(thrownBy([&] { callStatic("BoolInputSignal::create", {Any(1L), object(input)}); }),
              "Any does not represent a Bool");
    // An undefined argument is not an object at all, so it throws, unlike the object of the wrong
    // class above, which turned into an empty target.
    EXPECT_EQ(thrownBy([&] { callStatic("BoolInputSignal::create", {Any(true), Any()}); }),
              "Any does not represent an Object");
    // A short argument list is refused before anything is read.
    EXPECT_TRUE(callStatic("BoolInputSignal::create", {Any(true)}).isUndefined());
    EXPECT_TRUE(callStatic("RealInputSignal::create", {}).isUndefined());
}

// Real values hold their number themselves, while vector values hold a pointer to a vector that
// others may hold too.
TEST(SignalValues, RealValuesStoreTheNumberAndVectorValuesShareTheVector) {
    auto angle = AngleValue::create(1.5);
    EXPECT_EQ(angle->value(), 1.5);
    EXPECT_EQ(angle->getTypeList().back(), "Korvo::Physics::Signals::AngleValue");
    EXPECT_EQ(angle->getDynamic("value"), Any(1.5));

    auto v = Vec3::fromXYZ(1, 2, 3);
    auto force = Force3DValue::create(v);
    // The write comes after create() on purpose: the value then reads 9.0 instead of 1.0, which
    // shows that no snapshot of the vector was taken. Whoever changes a vector later also changes
    // the values made from it.
    v->setDynamic("x", Any(9.0));
    EXPECT_EQ(force->value()->x(), 9.0);
    // The list runs from the root class down to the object's own class, which is why other tests
    // look at back() for the class name. The extra parentheses keep the macro from splitting its
    // arguments at the commas inside the braces.
    EXPECT_EQ(force->getTypeList(),
              (std::vector<std::string>{"Korvo::Core::Object", "Korvo::Physics::Signals::Value",
                                        "Korvo::Physics::Signals::Vec3Value", "Korvo::Physics::Signals::Force3DValue"}));

    // A null vector is accepted, and initialization has to cope with it: triggerOnInit() still
    // leaves the object marked as initialized.
    auto empty = Position3DValue::create(nullptr);
    EXPECT_TRUE(empty->getDynamic("value").isUndefined());
    empty->triggerOnInit();
    EXPECT_TRUE(empty->isInitialized());
}

// Writing by name applies the same conversions as the create entries: 3 is stored as 3.0, and a
// string is refused.
TEST(SignalValues, ValueIsWrittenByNameWithItsConversion) {
    auto distance = DistanceValue::create(0.0);
    distance->setDynamic("value", Any(3L));
    EXPECT_EQ(distance->value(), 3.0);
    EXPECT_EQ(thrownBy([&] { distance->setDynamic("value", Any(std::string("x"))); }), "Any does not represent a Real");
    // The conversion throws before the field is touched, so the earlier 3.0 is still there after
    // the refused write.
    EXPECT_EQ(distance->value(), 3.0);
    std::vector<std::pair<std::string, Any>> entries;
    distance->extractEntriesTo(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "value");

    auto rpy = RPYvalue::create(Vec3::fromXYZ(0, 0, 1));
    // A Quat is an object but not a Vec3, so the write empties the field instead of throwing. Real
    // and vector fields thus treat a wrong type differently: the first keeps its old value, the
    // second loses it.
    rpy->setDynamic("value", object(Korvo::Math::Quat::fromXYZW(0, 0, 0, 1)));
    EXPECT_EQ(rpy->value(), nullptr);

    // The common class of the real values works by itself and carries the "value" field, so it can
    // be filled by name without a create() call.
    RealValue plain;
    plain.setDynamic("value", Any(2.5));
    EXPECT_EQ(plain.value(), 2.5);
}

// The one-argument entries follow the same rules as those of the input signals, with the
// difference between an object of the wrong class and a value that is no object showing in the
// vector case.
TEST(SignalValues, CreateEntriesConvertTheirArgument) {
    auto angle = as<AngleValue>(callStatic("AngleValue::create", {Any(2L)}));
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->value(), 2.0);
    // A Vec2 is not accepted as a Vec3 and is not extended with a third coordinate: the value is
    // made around a null vector.
    auto force = as<Force3DValue>(callStatic("Force3DValue::create", {object(Korvo::Math::Vec2::fromXY(1, 2))}));
    ASSERT_NE(force, nullptr);
    EXPECT_EQ(force->value(), nullptr);
    EXPECT_EQ(thrownBy([] { callStatic("Force3DValue::create", {Any(1.0)}); }), "Any does not represent an Object");
    EXPECT_TRUE(callStatic("Torque1DValue::create", {}).isUndefined());
}

// The readers of a value output signal, in the order of the table below.
const std::vector<std::pair<std::string, std::string>> kReaders{
    {"asReal", "RealValue"},
    {"asVec3", "Vec3Value"},
    {"asAngle", "AngleValue"},
    {"asAngularVelocity1D", "AngularVelocity1DValue"},
    {"asDistance", "DistanceValue"},
    {"asForce1D", "Force1DValue"},
    {"asVelocity1D", "Velocity1DValue"},
    {"asTorque1D", "Torque1DValue"},
    {"asAcceleration3D", "Acceleration3DValue"},
    {"asAngularAcceleration3D", "AngularAcceleration3DValue"},
    {"asAngularVelocity3D", "AngularVelocity3DValue"},
    {"asForce3D", "Force3DValue"},
    {"asTorque3D", "Torque3DValue"},
    {"asVelocity3D", "Velocity3DValue"},
    {"asPosition3D", "Position3DValue"},
    {"asRPY", "RPYvalue"},
};

using Reader = std::function<Any(const ValueOutputSignal&)>;

// Maps the reader names of kReaders to direct C++ calls, so that a test can compare them with the
// same reader called by name. Numbers are wrapped by Any and vectors by object(), which gives both
// kinds one result type. A reader added to kReaders needs an entry here too, or at() throws.
const std::map<std::string, Reader>& directReaders() {
    static const std::map<std::string, Reader> readers{
        {"asReal", [](const ValueOutputSignal& s) { return Any(s.asReal()); }},
        {"asVec3", [](const ValueOutputSignal& s) { return object(s.asVec3()); }},
        {"asAngle", [](const ValueOutputSignal& s) { return Any(s.asAngle()); }},
        {"asAngularVelocity1D", [](const ValueOutputSignal& s) { return Any(s.asAngularVelocity1D()); }},
        {"asDistance", [](const ValueOutputSignal& s) { return Any(s.asDistance()); }},
        {"asForce1D", [](const ValueOutputSignal& s) { return Any(s.asForce1D()); }},
        {"asVelocity1D", [](const ValueOutputSignal& s) { return Any(s.asVelocity1D()); }},
        {"asTorque1D", [](const ValueOutputSignal& s) { return Any(s.asTorque1D()); }},
        {"asAcceleration3D", [](const ValueOutputSignal& s) { return object(s.asAcceleration3D()); }},
        {"asAngularAcceleration3D", [](const ValueOutputSignal& s) { return object(s.asAngularAcceleration3D()); }},
        {"asAngularVelocity3D", [](const ValueOutputSignal& s) { return object(s.asAngularVelocity3D()); }},
        {"asForce3D", [](const ValueOutputSignal& s) { return object(s.asForce3D()); }},
        {"asTorque3D", [](const ValueOutputSignal& s) { return object(s.asTorque3D()); }},
        {"asVelocity3D", [](const ValueOutputSignal& s) { return object(s.asVelocity3D()); }},
        {"asPosition3D", [](const ValueOutputSignal& s) { return object(s.asPosition3D()); }},
        {"asRPY", [](const ValueOutputSignal& s) { return object(s.asRPY()); }},
    };
    return readers;
}

using Maker = std::function<std::shared_ptr<ValueOutputSignal>(std::shared_ptr<Output>)>;

// One maker together with what each reader should do with its result. The marks in readable are
// found by position, so the string needs exactly one mark per entry of kReaders and has to change
// along with that table.
struct MakerRow {
    std::string name;
    Maker make;
    Any expected;         // what a reader that accepts the value gives back
    bool real;            // isReal()
    std::string readable;  // one mark per reader of kReaders: 'r' reads back, '.' throws
};

// Every maker against every reader. A value reads back through the reader of
// its own class and through asReal or asVec3 of its branch; every other
// reader throws "Value is not a <key of the reader's class>!".
TEST(ValueOutputSignals, EveryMakerAgainstEveryReader) {
    registeredSignals();  // member methods live in process-wide tables that registration fills
    auto v = Vec3::fromXYZ(1, 2, 3);
    // Fixes the number now and leaves the output open until make is called, so the loop below can
    // pass in the output it later checks as the source. The number also serves as the expected
    // reading: real(0.5, ...) expects Any(0.5). The name and the marks stay empty for row() to
    // fill in.
    auto real = [](double x, auto from) {
        return MakerRow{"", [x, from](std::shared_ptr<Output> o) { return from(x, std::move(o)); }, Any(x), true, ""};
    };
    // Does the same for the vector makers. The stored maker refers to the local v by reference, so
    // rows must not outlive this test body, and expected wraps that same v.
    auto vector = [&v](auto from) {
        return MakerRow{"", [&v, from](std::shared_ptr<Output> o) { return from(v, std::move(o)); }, object(v), false,
                        ""};
    };
    // Takes the half-filled row by value, completes it and returns it, which keeps the table below
    // to one line per maker with the marks in a column.
    auto row = [](std::string name, MakerRow r, std::string readable) {
        r.name = std::move(name);
        r.readable = std::move(readable);
        return r;
    };
    using S = ValueOutputSignal;
    // One mark per reader of kReaders, in its order (asReal, asVec3, asAngle, ...).
    const std::vector<MakerRow> rows{
        row("fromAngle", real(0.5, &S::fromAngle),                                "r.r............."),
        row("fromAngularVelocity", real(2.0, &S::fromAngularVelocity),            "r..r............"),
        row("fromDistance", real(-1.0, &S::fromDistance),                         "r...r..........."),
        row("fromForce1D", real(4.5, &S::fromForce1D),                            "r....r.........."),
        row("fromVelocity1D", real(0.0, &S::fromVelocity1D),                      "r.....r........."),
        row("fromTorque1D", real(-3.0, &S::fromTorque1D),                         "r......r........"),
        row("fromAcceleration3D", vector(&S::fromAcceleration3D),                 ".r......r......."),
        row("fromAngularAcceleration3D", vector(&S::fromAngularAcceleration3D),   ".r.......r......"),
        row("fromAngularVelocity3D", vector(&S::fromAngularVelocity3D),           ".r........r....."),
        row("fromForce3D", vector(&S::fromForce3D),                               ".r.........r...."),
        row("fromTorque3D", vector(&S::fromTorque3D),                             ".r..........r..."),
        row("fromVelocity3D", vector(&S::fromVelocity3D),                         ".r...........r.."),
        row("fromPosition3D", vector(&S::fromPosition3D),                         ".r............r."),
        row("fromRPY", vector(&S::fromRPY),                                       ".r.............r"),
    };
    // There are two readers more than makers, because asReal and asVec3 serve a whole branch and
    // have no maker of their own. In the table, row k (from 0) has its own reader at position k +
    // 2: fromForce3D is row 9 and its second mark stands at 11, which is asForce3D. A maker added
    // out of order breaks that diagonal.
    ASSERT_EQ(rows.size(), 14u);
    ASSERT_EQ(kReaders.size(), 16u);
    auto out = std::make_shared<Output>();
    // Covers 14 makers times 16 readers, 224 pairs, each read once directly and once by name. Both
    // ways have to agree, on the value as well as on the message.
    for (const auto& maker : rows) {
        auto signal = maker.make(out);
        ASSERT_EQ(signal->source(), out) << maker.name;
        EXPECT_EQ(signal->isReal(), maker.real) << maker.name;
        EXPECT_EQ(signal->callDynamic("isReal", {}), Any(maker.real)) << maker.name;
        for (size_t i = 0; i < kReaders.size(); ++i) {
            const std::string& reader = kReaders[i].first;
            // The class name is kept in the table and not built from the reader's name, since
            // "asRPY" belongs to "RPYvalue", with a small v.
            const std::string& valueClass = kReaders[i].second;
            SCOPED_TRACE(maker.name + " read by " + reader);
            const auto& direct = directReaders().at(reader);
            if (maker.readable[i] == 'r') {
                EXPECT_EQ(direct(*signal), maker.expected);
                EXPECT_EQ(signal->callDynamic(reader, {Any(7L)}), maker.expected) << "arguments are ignored";
            } else {
                // The message names the class the reader wanted, not the one the signal holds: an
                // angle read by asForce1D complains about Force1DValue.
                auto message = "Value is not a Physics::Signals::" + valueClass + "!";
                EXPECT_EQ(thrownBy([&] { direct(*signal); }), message);
                EXPECT_EQ(thrownBy([&] { signal->callDynamic(reader, {}); }), message);
            }
        }
    }
}

// Separates two kinds of emptiness: a value object that holds a null vector, and a signal that has
// no value object at all.
TEST(ValueOutputSignals, EmptyAndPlainValues) {
    registeredSignals();  // member methods live in process-wide tables that registration fills
    auto emptyVector = ValueOutputSignal::fromRPY(nullptr, nullptr);
    // The value object exists and is of the reader's class, so the reader returns its null vector
    // and does not throw. By name the same null arrives as undefined.
    EXPECT_EQ(emptyVector->asRPY(), nullptr);
    EXPECT_EQ(emptyVector->source(), nullptr);
    EXPECT_TRUE(emptyVector->callDynamic("asVec3", {}).isUndefined());

    auto noValue = ValueOutputSignal::create(nullptr, std::make_shared<Output>());
    // A false isReal() does not promise a vector: without a value it is false as well, and asVec3
    // throws like the other readers.
    EXPECT_FALSE(noValue->isReal());
    for (const auto& row : kReaders) {
        const std::string& reader = row.first;
        EXPECT_EQ(thrownBy([&] { directReaders().at(reader)(*noValue); }),
                  "Value is not a Physics::Signals::" + row.second + "!");
    }

    // A value of the general class RealValue is read by asReal but not by asAngle. Readers accept
    // their own class or one derived from it, never a more general one.
    auto plain = std::make_shared<RealValue>();
    plain->setDynamic("value", Any(1.25));
    auto signal = ValueOutputSignal::create(plain, nullptr);
    EXPECT_TRUE(signal->isReal());
    EXPECT_EQ(signal->asReal(), 1.25);
    EXPECT_EQ(thrownBy([&] { signal->asAngle(); }), "Value is not a Physics::Signals::AngleValue!");
    EXPECT_EQ(signal->value(), plain);
}

// Both listings put the source first. Unlike in a RealInputSignal, the value is itself an object
// here, so it also appears among the object fields.
TEST(ValueOutputSignals, ListingsNameSourceBeforeValue) {
    auto signal = ValueOutputSignal::fromAngle(0.5, std::make_shared<Output>());
    std::vector<std::pair<std::string, Any>> entries;
    signal->extractEntriesTo(entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "source");
    EXPECT_EQ(entries[1].first, "value");
    std::vector<std::shared_ptr<Object>> fields;
    signal->extractObjectFieldsTo(fields);
    EXPECT_EQ(fields, (std::vector<std::shared_ptr<Object>>{signal->source(), signal->value()}));
}

// These entries take two arguments, and each is converted by itself: a wrong class in one leaves
// that part empty and does not disturb the other.
TEST(ValueOutputSignals, EntriesConvertTheirArguments) {
    auto out = std::make_shared<Output>();
    auto distance = as<ValueOutputSignal>(callStatic("ValueOutputSignal::fromDistance", {Any(2L), object(out)}));
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(distance->asDistance(), 2.0);
    EXPECT_EQ(distance->source(), out);
    EXPECT_EQ(thrownBy([&] { callStatic("ValueOutputSignal::fromDistance", {object(Vec3::fromXYZ(0, 0, 0)), object(out)}); }),
              "Any does not represent a Real");

    auto v = Vec3::fromXYZ(1, 0, 0);
    auto position = as<ValueOutputSignal>(callStatic("ValueOutputSignal::fromPosition3D", {object(v), object(out)}));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->asPosition3D(), v);
    // The Quat becomes a null vector, but a Force3DValue is still made around it. That is why
    // asForce3D below returns null instead of throwing.
    auto notAVector = as<ValueOutputSignal>(
        callStatic("ValueOutputSignal::fromForce3D", {object(Korvo::Math::Quat::fromXYZW(0, 0, 0, 1)), object(out)}));
    ASSERT_NE(notAVector, nullptr);
    EXPECT_EQ(notAVector->asForce3D(), nullptr);

    // The first argument of create must be a value object. A bare Vec3 is none and is not wrapped
    // into one, so the signal ends up without a value while the source is kept.
    auto noValue = as<ValueOutputSignal>(callStatic("ValueOutputSignal::create", {object(v), object(out)}));
    ASSERT_NE(noValue, nullptr);
    EXPECT_EQ(noValue->value(), nullptr);
    EXPECT_EQ(noValue->source(), out);
    // An Input in place of the Output leaves the source empty, whereas the undefined argument
    // further down is no object and throws.
    auto noSource = as<ValueOutputSignal>(
        callStatic("ValueOutputSignal::fromAngle", {Any(1.0), object(std::make_shared<Input>())}));
    ASSERT_NE(noSource, nullptr);
    EXPECT_EQ(noSource->source(), nullptr);
    EXPECT_EQ(thrownBy([&] { callStatic("ValueOutputSignal::fromAngle", {Any(1.0), Any()}); }),
              "Any does not represent an Object");
    EXPECT_TRUE(callStatic("ValueOutputSignal::fromAngle", {Any(1.0)}).isUndefined());
}

}  // namespace
