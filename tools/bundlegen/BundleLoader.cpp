/*
 * The constructor does all the work: it finds the bundle, checks the dependencies its config
 * names, analyses the loaded documents together and throws if errors were reported. An object that
 * exists therefore holds a bundle that passed these checks. Afterwards the accessors sort the
 * context's documents by bundle name into the bundle's own and the rest.
 */
#include "BundleLoader.h"

#include <stdexcept>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.analysis/AnalysisRunner.h"
#include "korvo.core.api/KorvoContextInternal.h"
#include "korvo.error/ErrorFormatter.h"
#include "korvo.error/ErrorNote.h"
#include "korvo.nodes/Document.h"

namespace Korvo::BundleGen {

namespace {

// Default values are typed too, so a bundle never hands its users a type error.
constexpr auto kAnalysedUpTo = Analysis::AnalysisStage::ExpressionTypes;

}  // namespace

BundleLoader::BundleLoader(const std::filesystem::path& root, const std::string& bundle)
    : context(std::vector<std::string>{root.string()}) {
    auto& internal = *context.internal;
    // The config must carry the name asked for, since documents() later tells own documents from
    // others by that name.
    auto found = internal.parseBundle(root / bundle);
    if (!found || found->name != bundle) {
        throw std::runtime_error("no bundle " + bundle + " in " + root.string());
    }
    bundleConfig = *found;
    for (const auto& dependency : bundleConfig.dependencies) {
        // Checked before the analysis, so that a dependency that is not there is reported by name
        // and stops the load here.
        if (!internal.getBundleConfig(dependency)) {
            throw std::runtime_error("the " + bundle + " bundle depends on " + dependency + ", which is not in " +
                                     root.string());
        }
    }

    internal.prepareAnalysis();
    std::vector<DocPtr> all;
    for (const auto& document : internal.documents()) {
        all.push_back(document->document);
    }
    // The runner gets the dependencies' documents as well as the bundle's own, and reports into
    // the context's reporter, whose errors are read below.
    Analysis::AnalysisRunner runner(internal.analysisContext(), all, internal.getErrorReporter());
    runner.run(kAnalysedUpTo);

    if (context.hasErrors()) {
        ErrorFormatter formatter;
        std::string message = "the model text of the " + bundle + " bundle has errors:";
        for (const auto& error : context.getErrors()) {
            message += "\n" + formatter.format(*error);
            if (auto note = ErrorNote::of(error)) {
                message += "\n" + note->format();
            }
        }
        throw std::runtime_error(message);
    }
}

std::vector<DocPtr> BundleLoader::ownDocuments() const {
    return documents(true);
}

std::vector<DocPtr> BundleLoader::dependencyDocuments() const {
    return documents(false);
}

std::vector<DocPtr> BundleLoader::documents(bool own) const {
    std::vector<DocPtr> out;
    for (const auto& document : context.internal->documents()) {
        // Comparing with own serves both accessors: true keeps documents whose bundle name
        // matches, false keeps those that differ, whichever other bundle they came from.
        if ((document->bundle->name == bundleConfig.name) == own) {
            out.push_back(document->document);
        }
    }
    return out;
}

}  // namespace Korvo::BundleGen
