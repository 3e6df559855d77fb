// Loads a model file along the standard bundle path, prints every diagnostic
// and, when the load succeeded, the evaluated object tree as JSON. A fault
// of the environment (a bad bundle path entry, a malformed config.korvo, a
// directory given as the model file) ends it with its message on one line.
//
//   korvo_evaluate <model.korvo> [ModelName] [bundle path, ':'-separated]

#include "bundles/StandardBundles.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.error/ErrorFormatter.h"
#include "korvo.error/ErrorNote.h"
#include "korvo.runtime/EvaluatorContext.h"
#include "korvo.runtime/Object.h"
#include "ReportFailure.h"
#include "korvo.utils/Logging.h"

#include <iostream>
#include <optional>
#include <string>

namespace {

// Loads the model and prints what the load gave; the exit status.
int load(const std::string& file, const std::optional<std::string>& modelName, const std::string& bundlePath) {
    Korvo::Core::Api::KorvoContext context(Korvo::Core::Api::KorvoContext::deriveBundlePaths(bundlePath));
    Korvo::Bundles::registerStandardBundles(*Korvo::Core::Api::getEvaluatorContext(context));
    auto root = Korvo::Core::Api::loadModelFromFile(file, modelName, context);

    Korvo::ErrorFormatter formatter;
    auto errors = context.getErrors();
    for (const auto& error : errors) {
        std::cout << formatter.format(*error) << "\n";
        if (auto note = Korvo::ErrorNote::of(error)) {
            std::cout << note->format() << "\n";
        }
    }
    if (!root || !errors.empty()) {
        std::cout << errors.size() << " error(s); nothing evaluated.\n";
        return 1;
    }
    std::cout << root->toJson() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Korvo::Internal::configureDefaultLogger();
    if (argc < 2) {
        std::cerr << "usage: korvo_evaluate <model.korvo> [ModelName] [bundle path]\n";
        return 2;
    }
    std::optional<std::string> modelName;
    if (argc > 2 && std::string(argv[2]).size() > 0) {
        modelName = argv[2];
    }
    std::string bundlePath = argc > 3 ? argv[3] : KORVO_DEFAULT_BUNDLE_PATH;
    return KorvoExamples::runReportingFailure("korvo_evaluate", [&] { return load(argv[1], modelName, bundlePath); });
}
