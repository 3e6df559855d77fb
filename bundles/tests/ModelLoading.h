#pragma once
// Test helpers: a model text loaded through the loading API with bundles/ as
// the bundle path, after the given bundles registered their factories, and a
// typed reader of a loaded object's members.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "korvo.core.api/KorvoContextInternal.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.error/Error.h"
#include "korvo.runtime/EvaluatorContext.h"

namespace KorvoBundleTest {

using Registration = void (*)(Korvo::Core::EvaluatorContext*);

struct LoadedModel {
    std::shared_ptr<Korvo::Core::Object> root;
    std::vector<unsigned long> errors;      // error codes, in report order
    std::vector<unsigned long> errorLines;  // the line of each error
};

// Loads text as the model "Test".
inline LoadedModel loadModel(const std::string& text, std::initializer_list<Registration> registrations) {
    Korvo::Core::Api::KorvoContext context({std::string(KORVO_SOURCE_DIR) + "/bundles"});
    auto* registry = context.internal->evaluatorContext().get();
    for (auto registration : registrations) {
        registration(registry);
    }
    LoadedModel out;
    out.root = Korvo::Core::Api::loadModelFromString(text, std::string("Test"), context);
    for (const auto& error : context.getErrors()) {
        out.errors.push_back(error->getErrorCode());
        out.errorLines.push_back(error->getLine());
    }
    return out;
}

// The member's object as a T, or null where it is no object or no T.
template <typename T>
std::shared_ptr<T> member(const std::shared_ptr<Korvo::Core::Object>& object, const std::string& name) {
    auto value = object->getDynamic(name);
    return value.isObject() ? std::dynamic_pointer_cast<T>(value.asObject()) : nullptr;
}

}  // namespace KorvoBundleTest
