#pragma once
// Test driver for the evaluator: parses model texts, runs the analysis passes
// in their fixed order, sorts the chosen model and evaluates it with the
// given registries.

#include <memory>
#include <string>
#include <vector>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/NodePtrs.h"
#include "korvo.runtime/EvaluatorContext.h"
#include "korvo.runtime/Object.h"

namespace Korvo::Testing {

struct EvalSource {
    std::string sourceId;
    std::string text;
    std::vector<std::string> ns = {"Test"};
};

struct EvalRun {
    std::shared_ptr<ErrorReporter> reporter;
    std::shared_ptr<Analysis::AnalysisContext> analysis;
    std::vector<DocPtr> documents;
    ModelDeclPtr model;
    std::shared_ptr<Core::Object> root;
    std::size_t analysisErrorCount = 0;  // errors reported before evaluation

    // Every error as "code@line:column", in report order.
    std::vector<std::string> errors() const;
    // Only those that the evaluation reported.
    std::vector<std::string> evaluationErrors() const;
};

// The model is the named one, or the last model of the last text.
EvalRun evaluate(const std::vector<EvalSource>& sources, const std::shared_ptr<Core::EvaluatorContext>& registry,
                 const std::string& model = "");
EvalRun evaluate(const std::string& text, const std::shared_ptr<Core::EvaluatorContext>& registry,
                 const std::string& model = "");

// The texts in sorted order.
inline std::vector<std::string> sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

}  // namespace Korvo::Testing
