// Left-hand-side types: the declaration each target segment resolves to, and
// the errors of segments that resolve to nothing or re-typings that do not fit.

#include <gmock/gmock.h>

#include "PassTestRun.h"

namespace Korvo::Testing {
namespace {

const char* const kWheels =
    "Wheel:\n"
    "    radius is Real\n"
    "RacingWheel is Wheel:\n"
    "    slick is Bool\n"
    "Hub:\n"
    "    size is Real\n";

const char* const kCar =
    "Car:\n"
    "    wheel is Wheel\n"
    "    wheel.radius: 0.4\n"
    "    wheel.spoke: 3\n"
    "    tyre: 2\n"
    "    speed is Real\n"
    "    speed.max: 3\n"
    "    speed.limit is Real\n";

// An unresolved segment is reported at its own position, and the parameter is the path up to and
// including it. For `wheel.spoke` that is column 11, not column 5 where the target starts.
TEST(LhsTypesTest, ReportsSegmentsThatResolveToNothing) {
    // The parameter leaves out enclosing blocks: `speed.max` inside `axle` is reported as
    // [speed.max]. Resolution stops at the first segment that fails, so in the block of `front`, a
    // Wheel, the report is [speed] at 7:13. Likewise a rejected assignment hides its block, and
    // neither `deeper` nor `nothing` adds a report. Type errors point at the new type, as in 4:19
    // for `wheel becomes Real`.
    const DiagnosticsRow rows[] = {
        {"unknown members, and a member of a type that is not a model",
         {{"wheels.korvo", kWheels}, {"car.korvo", kCar}},
         {"20002 4:11 car.korvo [wheel.spoke]", "20002 5:5 car.korvo [tyre]", "20002 7:11 car.korvo [speed.max]"}},
        {"re-typing with a subtype",
         {{"wheels.korvo", kWheels}, {"car.korvo", "Car:\n    wheel is Wheel\nSportsCar is Car:\n    wheel becomes RacingWheel\n"}},
         {}},
        {"re-typing with a type that does not fit reports in the model's source",
         {{"wheels.korvo", kWheels}, {"car.korvo", "Car:\n    wheel is Wheel\nSportsCar is Car:\n    wheel becomes Real\n"}},
         {"20005 4:19 car.korvo"}},
        {"re-typing a member that the base extends",
         {{"wheels.korvo", kWheels},
          {"car.korvo", "Car:\n    wheel is Wheel\n    wheel.hub is Hub\nSportsCar is Car:\n    wheel becomes RacingWheel:\n"
                        "        nothing: 1\n"}},
         {"20005 5:19 car.korvo"}},
        {"re-typing without a base", {{"car.korvo", "Car:\n    wheel becomes Real\n"}},
         {"20002 2:5 car.korvo [wheel]"}},
        {"members of blocks resolve through the types of the enclosing declarations",
         {{"wheels.korvo", kWheels},
          {"car.korvo", "Axle:\n    front is Wheel\nCar:\n    axle is Axle:\n        front:\n            radius: 1\n"
                        "            speed.max: 2\n"}},
         {"20002 7:13 car.korvo [speed]"}},
        {"a dotted member deep in blocks names only its own path",
         {{"wheels.korvo", kWheels},
          {"car.korvo", "Axle:\n    front is Wheel\n    speed is Real\nCar:\n    axle is Axle:\n        front:\n"
                        "            radius: 1\n        speed.max: 2\n"}},
         {"20002 8:15 car.korvo [speed.max]"}},
        {"a member declared again in a block or a dotted path keeps within the type it has there",
         {{"wheels.korvo", kWheels},
          {"car.korvo", "Axle:\n    front is RacingWheel\nCar:\n    axle is Axle:\n        front is Wheel\n"
                        "        rear is Hub\nVan:\n    axle is Axle\n    axle.front is Hub\n"}},
         {"20005 5:18 car.korvo", "20005 9:19 car.korvo"}},
        {"a member declared again with a subtype of its type, or a new member, is taken",
         {{"wheels.korvo", kWheels},
          {"car.korvo", "Axle:\n    front is Wheel\nCar:\n    axle is Axle:\n        front is RacingWheel\n"
                        "        rear is Hub\nVan:\n    axle is Axle\n    axle.front is RacingWheel\n"}},
         {}},
        {"members of a rejected assignment are not visited",
         {{"car.korvo", "Car:\n    missing:\n        deeper: 1\n"}}, {"20002 2:5 car.korvo [missing]"}},
        {"top-level variables bind nothing", {{"car.korvo", "x is Real: 1\n"}}, {}},
        {"a path that repeats the one before resolves in its own model",
         {{"wheels.korvo", kWheels},
          {"car.korvo", "Car:\n    wheel is Wheel\n    wheel.radius: 1\nVan:\n    wheel.radius: 2\n    wheel is Hub\n"}},
         {"20002 5:11 car.korvo [wheel.radius]"}},
        {"a path that shares only its first segments with the one before resolves the others anew",
         {{"wheels.korvo", kWheels},
          {"car.korvo", "Axle:\n    left is Wheel\n    rear is Hub\nCar:\n    axle is Axle\n"
                        "    axle.left.radius: 1\n    axle.rear.radius: 2\n    axle.rear.size: 3\n"}},
         {"20002 7:15 car.korvo [axle.rear.radius]"}},
    };
    // The last two rows guard against carrying results from one path to the next. Van repeats
    // `wheel.radius`, but its wheel is a Hub without radius, even though that is declared on the
    // line after the use. `axle.rear.radius` shares just `axle` with the path before it, so `rear`
    // must lead to Hub and fail at 7:15.
    expectDiagnostics(rows, Stage::LhsTypes);
}

// The target types of an assignment as "owner.member" of each entry.
std::string targetTypes(const VarAssignPtr& assignment) {
    // A member the lookup did not find must not look like one without bound types, which gives the
    // empty string; the wheel.spoke row expects exactly that.
    if (!assignment)
        return "missing";
    std::string text;
    for (const auto& entry : assignment->getTargetTypes()) {
        if (!text.empty())
            text += ", ";
        // An entry without an owning model shows "-" in place of the name, so the owner is never
        // dereferenced while null.
        auto owner = entry->getOwningModel();
        text += (owner ? owner->getName() : "-") + "." + entry->completeTargetSegmentsAsString();
    }
    return text;
}

// Each entry names the declaration that a segment resolved to, so the number of entries follows
// the number of segments: two for wheel.radius, one for wheel.
TEST(LhsTypesTest, BindsTheDeclarationOfEverySegment) {
    auto run = runUpTo({{"wheels.korvo", kWheels},
                        {"car.korvo",
                         std::string(kCar) +
                             "    hub is Hub:\n"
                             "        size: 2\n"
                             "SportsCar is Car:\n"
                             "    wheel becomes RacingWheel\n"
                             "    wheel.slick: true\n"}},
                       Stage::LhsTypes);
    // Both models are in the second document; the first holds just the types.
    auto car = modelNamed(run.documents[1], "Car");
    auto sports = modelNamed(run.documents[1], "SportsCar");
    ASSERT_TRUE(car && sports);
    // `wheel becomes RacingWheel` is bound to the declaration it re-types, Car.wheel. The path
    // wheel.slick after it starts from SportsCar.wheel instead, and that is what makes slick
    // reachable, since Wheel has no such member. For wheel.spoke nothing stays bound, although its
    // first segment resolves. `size` stands in the block of hub and is bound to Hub.size.
    const struct {
        ModelDeclPtr model;
        const char* member;
        std::string expected;
    } rows[] = {
        {car, "wheel", "Car.wheel"},
        {car, "wheel.radius", "Car.wheel, Wheel.radius"},
        {car, "speed.limit", "Car.speed, Car.speed.limit"},
        {car, "size", "Hub.size"},
        {car, "wheel.spoke", ""},
        {sports, "wheel", "Car.wheel"},
        {sports, "wheel.slick", "SportsCar.wheel, RacingWheel.slick"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(targetTypes(memberNamed(row.model, row.member)), row.expected) << row.member;
}

}  // namespace
}  // namespace Korvo::Testing
