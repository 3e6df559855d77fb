// Every standard bundle registers exactly the keys under which the evaluator
// looks up the bundle's analysed declarations: factories, static methods,
// operators and the member methods of each class's table.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "bundles/StandardBundles.h"
#include "bundles/tests/KeysOf.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/OperatorOverload.h"

namespace {

using KorvoBundleTest::keysOf;

// Holds the keys that the declarations of one bundle call for. Sets make the comparison
// independent of order, and since it is for equality, a surplus key fails just as a missing one
// does.
struct Keys {
    std::set<std::string> factories;
    std::set<std::string> statics;
    std::set<std::string> binary;
    std::set<std::string> unary;
    std::map<std::string, std::set<std::string>> members;  // by factory key
};

// Adds to what is already in keys, so several documents of one bundle can be collected into the
// same sets.
void addDeclarations(const Korvo::Document& document, Keys& keys) {
    for (const auto& member : document.getMembers()) {
        if (auto overload = member->asOperatorOverload()) {
            (overload->getParameters().size() == 2 ? keys.binary : keys.unary).insert(overload->toKey());
        }
        auto model = member->asModelDeclaration();
        if (!model) {
            continue;
        }
        keys.factories.insert(model->toFactoryKey());
        // Indexing creates the set even for a model without methods. The registered side has an
        // entry for each class, so such a model has to appear with an empty set to match.
        auto& methods = keys.members[model->toFactoryKey()];
        for (const auto& declaration : model->getMembers()) {
            if (auto method = declaration->asMethodDeclaration()) {
                // Static methods are collected under their full key in one set, member methods by
                // bare name under their class.
                if (method->isStatic()) {
                    keys.statics.insert(method->toStaticKey());
                } else {
                    methods.insert(method->getName());
                }
            }
        }
    }
}

TEST(StandardBundleKeys, RegistrationEntersTheKeysTheEvaluatorLooksUp) {
    Korvo::Core::Api::KorvoContext context({std::string(KORVO_SOURCE_DIR) + "/bundles"});
    auto documents = Korvo::Core::Api::parseFromString("", context).second;
    ASSERT_NE(Korvo::Core::Api::analyze(context, nullptr), nullptr);
    ASSERT_FALSE(context.hasErrors());

    for (const auto& bundle : Korvo::Bundles::standardBundles()) {
        SCOPED_TRACE(bundle.name);
        Keys expected;
        for (const auto& document : documents) {
            // The emptiness check must come first, as front() needs at least one part. Only the
            // first part counts, so Physics::Signals belongs to Physics.
            if (!document->getNamespace().empty() && document->getNamespace().front() == bundle.name) {
                addDeclarations(*document, expected);
            }
        }
        // Without this, a bundle for which no document was found could pass by comparing empty
        // sets.
        ASSERT_FALSE(expected.factories.empty());

        // A fresh context for each bundle, so that keys entered by another one cannot hide a gap
        // or show up as surplus.
        Korvo::Core::EvaluatorContext registries;
        bundle.registerFactories(&registries);
        EXPECT_EQ(keysOf(registries.factories), expected.factories);
        EXPECT_EQ(keysOf(registries.staticMethods), expected.statics);
        EXPECT_EQ(keysOf(registries.binaryOperatorMethods), expected.binary);
        EXPECT_EQ(keysOf(registries.unaryOperatorMethods), expected.unary);
        std::map<std::string, std::set<std::string>> tables;
        // Member methods are read from the table each class points to, not from the context.
        for (const auto& info : bundle.generatedClasses()) {
            tables[info.key] = keysOf(*info.methods);
        }
        EXPECT_EQ(tables, expected.members);
    }
}

}  // namespace
