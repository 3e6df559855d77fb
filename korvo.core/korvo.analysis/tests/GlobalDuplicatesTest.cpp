// Global duplicates: namespaced names declared more than once across all
// documents, and members that redeclare what a base already introduces.

#include <gmock/gmock.h>

#include "korvo.analysis/InvalidateGlobalDuplicateSymbolsVisitor.h"
#include "PassTestRun.h"

namespace Korvo::Testing {
namespace {

const char* const kParts = "Wheel\nRacingWheel is Wheel\nRim\n";

// Duplicates are judged by qualified name, whatever the kind of declaration: `gauge` is a variable
// in two documents and a model in the third, and all three are reported. Box in the namespaces A
// and B does not clash.
TEST(GlobalDuplicatesTest, RejectsEveryDeclarationOfADuplicatedName) {
    const DiagnosticsRow rows[] = {
        {"one model in two documents of one namespace",
         {{"one.korvo", "Box\n", {"Shapes"}}, {"two.korvo", "Cube\nBox\n", {"Shapes"}}},
         {"20006 1:1 one.korvo [Shapes.Box]", "20006 2:1 two.korvo [Shapes.Box]"}},
        {"one model name in two namespaces", {{"one.korvo", "Box\n", {"A"}}, {"two.korvo", "Box\n", {"B"}}}, {}},
        {"top-level variables of one namespace",
         {{"one.korvo", "gauge is Real: 1\n", {"Tools"}}, {"two.korvo", "x is Real: 2\ngauge is Int: 3\n", {"Tools"}},
          {"three.korvo", "gauge\n", {"Tools"}}},
         {"20006 1:1 one.korvo [Tools.gauge]", "20006 2:1 two.korvo [Tools.gauge]",
          "20006 1:1 three.korvo [Tools.gauge]"}},
        {"redeclared members of a base",
         {{"car.korvo", std::string(kParts) +
                            "Car:\n    wheel is Wheel\n    fn honk() -> Bool\n    fn onInit()\n"
                            "SportsCar is Car:\n    wheel is RacingWheel\n    fn honk() -> Bool\n    fn onInit()\n"}},
         {"20006 9:5 car.korvo [wheel]", "20006 10:8 car.korvo [honk]"}},
        {"re-typing with becomes is no redeclaration",
         {{"car.korvo", std::string(kParts) + "Car:\n    wheel is Wheel\nSportsCar is Car:\n    wheel becomes RacingWheel\n"}},
         {}},
        {"a base further up the chain",
         {{"car.korvo", std::string(kParts) + "Car:\n    wheel is Wheel\nMid is Car\nTop is Mid:\n    wheel is Wheel\n"}},
         {"20006 8:5 car.korvo [wheel]"}},
        {"nested declarations are looked up on their complete path",
         {{"car.korvo", std::string(kParts) +
                            "Car:\n    wheel is Wheel:\n        rim is Rim\n"
                            "SportsCar is Car:\n    wheel is Wheel:\n        rim is Rim\n"}},
         {"20006 8:5 car.korvo [wheel]", "20006 9:9 car.korvo [wheel.rim]"}},
        {"a model without base reports no member", {{"car.korvo", "Car:\n    x is Real\n    fn f()\n"}}, {}},
    };
    expectDiagnostics(rows, Stage::GlobalDuplicates);
}

// The visitor is built directly from a table of counts, without any document.
TEST(GlobalDuplicatesTest, CountsAreReadNotChanged) {
    auto reporter = std::make_shared<ErrorReporter>();
    InvalidateGlobalDuplicateSymbolsVisitor visitor({{"A.Box", 2}}, reporter);
    EXPECT_EQ(visitor.getSymbolCount("A.Box"), 2u);
    EXPECT_EQ(visitor.getSymbolCount("B.Box"), 0u);
    // Asking for the same absent name again must still give 0, so a query must not count as a
    // declaration.
    EXPECT_EQ(visitor.getSymbolCount("B.Box"), 0u);
}

}  // namespace
}  // namespace Korvo::Testing
