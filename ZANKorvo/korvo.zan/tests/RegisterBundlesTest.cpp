// register_bundles gives a fresh context a copy of the standard registries
// made once, and a context with registrations of its own the standard ones
// over them: either way the context ends as registering the bundles into it
// leaves it, and each context's registries stay its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bundles/StandardBundles.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.runtime/EvaluatorContext.h"
#include "korvo.zan/KorvoZanApi.h"

namespace {

using Korvo::Core::EvaluatorContext;

std::shared_ptr<Korvo::Core::Object> madeByTheUser() { return nullptr; }

// The registries a plain registration of the standard bundles makes, with
// the user's factory under `key` when it is given, first.
EvaluatorContext registeredPlainly(const std::string& key = "") {
    EvaluatorContext registries;
    if (!key.empty()) registries.registerFactory(key.c_str(), madeByTheUser);
    Korvo::Bundles::registerStandardBundles(registries);
    return registries;
}

void expectSameRegistries(const EvaluatorContext& actual, const EvaluatorContext& expected) {
    EXPECT_EQ(actual.factories, expected.factories);
    EXPECT_EQ(actual.staticMethods, expected.staticMethods);
    EXPECT_EQ(actual.binaryOperatorMethods, expected.binaryOperatorMethods);
    EXPECT_EQ(actual.unaryOperatorMethods, expected.unaryOperatorMethods);
}

struct Context {
    Korvo::Core::Api::KorvoContext korvo;
    EvaluatorContext& registries() { return *Korvo::Core::Api::getEvaluatorContext(korvo); }
};

TEST(RegisterBundles, AFreshContextGetsWhatRegisteringTheBundlesGives) {
    const EvaluatorContext expected = registeredPlainly();
    ASSERT_FALSE(expected.factories.empty());
    // The second context is given the registries after the first has them.
    for (int round = 0; round < 2; ++round) {
        Context context;
        KorvoZan::register_bundles(context.korvo);
        expectSameRegistries(context.registries(), expected);
    }
}

TEST(RegisterBundles, OwnRegistrationsStayBesideTheStandardOnesAndAStandardKeyIsReplaced) {
    for (const std::string key : {"User::Gadget", "Math::Vec3"}) {
        SCOPED_TRACE(key);
        Context context;
        context.registries().registerFactory(key.c_str(), madeByTheUser);
        KorvoZan::register_bundles(context.korvo);
        expectSameRegistries(context.registries(), registeredPlainly(key));
    }
}

TEST(RegisterBundles, EachContextKeepsItsRegistriesToItself) {
    Context first;
    KorvoZan::register_bundles(first.korvo);
    first.registries().registerFactory("User::Gadget", madeByTheUser);
    first.registries().factories.erase("Math::Vec3");
    Context second;
    KorvoZan::register_bundles(second.korvo);
    expectSameRegistries(second.registries(), registeredPlainly());
}

}  // namespace
