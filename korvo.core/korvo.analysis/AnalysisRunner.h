#pragma once
// Runs the analysis passes over a session's documents in their fixed order,
// up to a chosen stage.

#include <memory>
#include <vector>

#include "korvo.analysis/AnalysisStage.h"
#include "korvo.nodes/NodePtrs.h"

namespace Korvo {

class ErrorReporter;

namespace Analysis {

class AnalysisContext;

class AnalysisRunner {
public:
    AnalysisRunner(std::shared_ptr<AnalysisContext> context, std::vector<DocPtr> documents,
                   std::shared_ptr<ErrorReporter> reporter);

    void setNestedDeclarationsAllowed(bool allowed) { nestedDeclarationsAllowed = allowed; }

    // Runs every pass up to and including upTo; the symbol tree is grown for
    // model. False, with nothing further run, where a document is missing.
    bool run(AnalysisStage upTo, const ModelDeclPtr& model = nullptr);

private:
    template <typename Step>
    void forEachDocument(Step step) const {
        for (const auto& document : documents)
            step(document);
    }

    std::shared_ptr<AnalysisContext> context;
    std::vector<DocPtr> documents;
    std::shared_ptr<ErrorReporter> reporter;
    bool nestedDeclarationsAllowed = true;
};

}  // namespace Analysis
}  // namespace Korvo
