// The generated-class scheme, checked on every class the generator emits
// for the standard bundles. Add each new bundle's class list here.

#include <gtest/gtest.h>

#include "bundles/Math/Math.h"
#include "bundles/tests/GeneratedSchemeChecks.h"

namespace {

using namespace Korvo::Bundles::SchemeChecks;
using Korvo::Core::Any;
using Korvo::Core::Object;

std::vector<ClassInfo> allGeneratedClasses() {
    static const bool registered = [] {
        static Korvo::Core::EvaluatorContext context;
        Math_register_factories(&context);
        return true;
    }();
    (void)registered;
    std::vector<ClassInfo> classes;
    for (const auto* list : {&Math_generated_classes()}) {
        classes.insert(classes.end(), list->begin(), list->end());
    }
    return classes;
}

TEST(GeneratedScheme, TypeListRunsFromObjectToTheClass) {
    checkTypeListRunsFromObjectToTheClass(allGeneratedClasses());
}

TEST(GeneratedScheme, ListingsAreSortedCompleteAndEndWithDynamicMembers) {
    checkListingsAreSortedCompleteAndEndWithDynamicMembers(allGeneratedClasses());
}

TEST(GeneratedScheme, EveryMemberReadsBackWhatWasWritten) {
    checkEveryMemberReadsBackWhatWasWritten(allGeneratedClasses());
}

TEST(GeneratedScheme, WrongKindThrowsTheExactTextAndKeepsTheOldValue) {
    checkWrongKindThrowsTheExactTextAndKeepsTheOldValue(allGeneratedClasses());
}

TEST(GeneratedScheme, ObjectOfAnotherClassIsStoredEmpty) {
    checkObjectOfAnotherClassIsStoredEmpty(allGeneratedClasses());
}

TEST(GeneratedScheme, UnknownMethodReturnsUndefinedWithoutGrowingTheTable) {
    checkUnknownMethodReturnsUndefinedWithoutGrowingTheTable(allGeneratedClasses());
}

TEST(GeneratedScheme, ObjectAtAnswersAsGetDynamic) { checkObjectAtAnswersAsGetDynamic(allGeneratedClasses()); }

TEST(GeneratedScheme, InitialisationVisitsSetMembersOnceAndEndsOnCycles) {
    auto line = Korvo::Math::Line::fromPoints(Korvo::Math::Vec3::fromXYZ(0, 0, 0), nullptr);
    auto transform = Korvo::Math::AffineTransform::from(nullptr, nullptr);
    line->setDynamic("other", Any(std::shared_ptr<Object>(transform)));
    transform->setDynamic("back", Any(std::shared_ptr<Object>(line)));  // a cycle through dynamic members
    line->triggerOnInit();
    line->triggerOnInit();
    EXPECT_TRUE(line->isInitialized());
    EXPECT_TRUE(line->start()->isInitialized());
    EXPECT_TRUE(transform->isInitialized());
    EXPECT_TRUE(transform->position()->isInitialized());
    EXPECT_TRUE(transform->rotation()->isInitialized());
    transform->setDynamic("back", Any());  // break the cycle, so both are freed
}

}  // namespace
