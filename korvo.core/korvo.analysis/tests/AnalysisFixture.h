#pragma once
// Test driver for the analysis: parses model texts into documents of one
// loading session, builds the analysis context over them and runs the passes
// in their fixed order, up to a chosen stage.

#include <memory>
#include <string>
#include <vector>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.analysis/AnalysisStage.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/NodePtrs.h"

namespace Korvo::Testing {

struct SourceText {
    std::string sourceId;
    std::string text;
    std::vector<std::string> ns = {};
    std::string bundle = "Test";
};

// The passes in the order the analysis runs them; a run stops after the named one.
using Stage = Analysis::AnalysisStage;

struct AnalysisOptions {
    std::string model;  // empty: the last model of the last document
    Stage upTo = Stage::SymbolTree;
    bool allowNestedDeclarations = true;
};

struct AnalysisRun {
    std::shared_ptr<ErrorReporter> reporter;
    std::vector<DocPtr> documents;  // in the given order
    std::shared_ptr<Analysis::AnalysisContext> context;
    ModelDeclPtr model;  // the analysed model
    std::size_t syntaxErrors = 0;  // errors reported while parsing

    std::vector<unsigned long> codes() const;  // every error code in report order
    // The errors reported by the analysis, after those of parsing.
    Errors analysisErrors() const;
};

AnalysisRun analyze(const std::vector<SourceText>& texts, const AnalysisOptions& options);
AnalysisRun analyze(const std::vector<SourceText>& texts, const std::string& model = "");
// One document with the source id "test.korvo".
AnalysisRun analyze(const std::string& text, const std::string& model = "");

}  // namespace Korvo::Testing
