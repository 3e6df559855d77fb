// The index of base chains answers as the models' own walks along their
// chains do: whether a model or a base holds a name, and the longest symbol
// of the chain, for every model and name of a forest of bases, a chain that
// loops included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "korvo.analysis/BaseChainIndex.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"

namespace Korvo::Testing {
namespace {

const char* kForest =
    "T:\n"
    "    z is Real: 1\n"
    "A:\n"
    "    a is Real: 1\n"
    "    longer_name is Real: 2\n"
    "B is A:\n"
    "    b is T:\n"
    "        extra is Real: 3\n"
    "C is B:\n"
    "    c is Real: 1\n"
    "    a: 2\n"
    "D is C\n"
    "E is A:\n"
    "    e is Real: 1\n"
    "F is E:\n"
    "    b is Real: 4\n"
    "G:\n"
    "    g is Real: 1\n";

std::vector<ModelDeclPtr> modelsOf(const AnalysisRun& run) {
    std::vector<ModelDeclPtr> models;
    for (const auto& member : run.documents.front()->getMembers())
        if (auto model = member->asModelDeclaration())
            models.push_back(model);
    return models;
}

void expectSameAnswers(const std::vector<ModelDeclPtr>& models) {
    const std::vector<std::string> names = {"a", "b", "c", "e", "g", "z", "b.extra", "longer_name", "nothing"};
    BaseChainIndex newSymbols(BaseChainIndex::Table::NewSymbols);
    BaseChainIndex extendedSymbols(BaseChainIndex::Table::ExtendedSymbols);
    for (const auto& model : models) {
        for (const auto& name : names) {
            EXPECT_EQ(newSymbols.holds(*model, name), model->hasNewSymbol(name)) << model->getName() << " " << name;
            EXPECT_EQ(extendedSymbols.holds(*model, name), model->isExtendedSymbol(name))
                << model->getName() << " " << name;
        }
        EXPECT_EQ(newSymbols.longestSymbol(*model), model->longestSymbolInChain()) << model->getName();
    }
}

TEST(BaseChainIndex, AnswersAsTheChainsOfAForest) {
    auto run = analyze({{"forest.korvo", kForest}}, AnalysisOptions{"G", Stage::LhsTypes});
    const auto models = modelsOf(run);
    ASSERT_EQ(models.size(), 8u);
    ASSERT_TRUE(models[4]->isExtendedSymbol("b")) << "D finds the nested declaration of B";
    expectSameAnswers(models);
}

// Cycles are cut before the passes that ask; a chain that loops all the
// same is answered by the models' own walks.
TEST(BaseChainIndex, AnswersAsAChainThatLoops) {
    auto run = analyze({{"forest.korvo", kForest}}, AnalysisOptions{"G", Stage::LhsTypes});
    const auto models = modelsOf(run);
    ASSERT_EQ(models.size(), 8u);
    const auto& a = models[1];
    const auto& c = models[3];
    a->setExtends(c);
    expectSameAnswers(models);
    a->setExtends(nullptr);  // let the trees go
}

}  // namespace
}  // namespace Korvo::Testing
