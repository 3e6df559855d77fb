#pragma once
// Test helpers: a model text loaded through the loading API with bundles/ as
// the bundle path, after the standard bundles registered their factories
// (with or without failing on its diagnostics), and a typed reader of a
// loaded object's members.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bundles/StandardBundles.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.error/Error.h"
#include "korvo.runtime/EvaluatorContext.h"

namespace KorvoBundleTest {

struct LoadedModel {
    std::shared_ptr<Korvo::Core::Object> root;
    std::vector<unsigned long> errors;      // error codes, in report order
    std::vector<unsigned long> errorLines;  // the line of each error
};

// Loads text as the model "Test".
inline LoadedModel loadModel(const std::string& text) {
    Korvo::Core::Api::KorvoContext context({std::string(KORVO_SOURCE_DIR) + "/bundles"});
    Korvo::Bundles::registerStandardBundles(*Korvo::Core::Api::getEvaluatorContext(context));
    LoadedModel out;
    out.root = Korvo::Core::Api::loadModelFromString(text, std::string("Test"), context);
    for (const auto& error : context.getErrors()) {
        out.errors.push_back(error->getErrorCode());
        out.errorLines.push_back(error->getLine());
    }
    return out;
}

// Loads text as the model "Test" and fails the test on every diagnostic.
inline LoadedModel loadWithoutErrors(const std::string& text) {
    auto loaded = loadModel(text);
    for (size_t i = 0; i < loaded.errors.size(); ++i) {
        ADD_FAILURE() << "error " << loaded.errors[i] << " at line " << loaded.errorLines[i];
    }
    return loaded;
}

// The member's object as a T, or null where it is no object or no T.
template <typename T>
std::shared_ptr<T> member(const std::shared_ptr<Korvo::Core::Object>& object, const std::string& name) {
    auto value = object->getDynamic(name);
    return value.isObject() ? std::dynamic_pointer_cast<T>(value.asObject()) : nullptr;
}

}  // namespace KorvoBundleTest
