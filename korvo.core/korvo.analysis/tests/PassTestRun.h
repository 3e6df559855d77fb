#pragma once
// Shared helpers of the pass tests: a run up to a stage without syntax
// errors, tables of expected diagnostics, and lookups of the declarations the
// rows talk about.

#include <cstddef>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AnalysisFixture.h"
#include "korvo.nodes/Nodes.h"
#include "PassDiagnostics.h"

namespace Korvo::Testing {

inline AnalysisRun runUpTo(const std::vector<SourceText>& texts, Stage stage, bool allowNested = true) {
    AnalysisOptions options;
    options.upTo = stage;
    options.allowNestedDeclarations = allowNested;
    auto run = analyze(texts, options);
    EXPECT_EQ(run.syntaxErrors, 0u) << diagnostic(*run.reporter->getErrors().front());
    return run;
}

// One case of a diagnostics table: the documents and the exact diagnostics
// of the analysis up to the stage under test.
struct DiagnosticsRow {
    const char* what;
    std::vector<SourceText> texts;
    std::vector<std::string> expected;
};

template <std::size_t N>
void expectDiagnostics(const DiagnosticsRow (&rows)[N], Stage stage, bool allowNested = true) {
    for (const auto& row : rows) {
        auto run = runUpTo(row.texts, stage, allowNested);
        EXPECT_THAT(diagnostics(run.analysisErrors()), ::testing::ElementsAreArray(row.expected)) << row.what;
    }
}

inline ModelDeclPtr modelNamed(const DocPtr& document, const std::string& name) {
    auto node = document->findFirstMemberOfType(name, NodeType::ModelDeclaration);
    return node ? node->asModelDeclaration() : nullptr;
}

// The first member assignment of the model whose target reads `target`, at any depth.
inline VarAssignPtr memberNamed(const std::vector<VarAssignPtr>& members, const std::string& target) {
    for (const auto& member : members) {
        if (member->targetSegmentsAsString() == target)
            return member;
        if (auto found = memberNamed(member->getMembers(), target))
            return found;
    }
    return nullptr;
}

inline VarAssignPtr memberNamed(const ModelDeclPtr& model, const std::string& target) {
    std::vector<VarAssignPtr> members;
    for (const auto& node : model->getMembers())
        if (auto assignment = node->asVarAssignment())
            members.push_back(assignment);
    return memberNamed(members, target);
}

}  // namespace Korvo::Testing
