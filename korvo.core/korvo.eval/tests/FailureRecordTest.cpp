/*
 * Checks that failures outside ordinary arithmetic end as error records instead of escaping
 * exceptions or silent gaps: a missing type on a path, a missing model, native code that throws,
 * and a constant without a bound type. Where model text can cause the failure, the fixture runs it
 * with a registry of throwing natives. The other cases drive the evaluators directly, with a
 * damaged path, a null model or a node built by hand, and a fresh reporter so that the counts
 * start at zero.
 */
#include <gtest/gtest.h>

#include "EvalFixture.h"
#include "TestNatives.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.eval/Evaluator.h"
#include "korvo.eval/ExpressionEvaluator.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "../../korvo.runtime/tests/LogCapture.h"

using Korvo::ErrorReporter;
using Korvo::Core::Any;
using Korvo::Core::EvaluatorContext;
using Korvo::Core::Evaluator;
using Korvo::Core::ExpressionEvaluator;
using Korvo::Core::Object;
using Korvo::Testing::evaluate;

namespace {

TEST(FailureRecords, AMissingTargetTypeEndsTheEvaluationWithARecord) {
    Korvo::Testing::LogCapture log;
    auto run = evaluate("Wheel:\n    radius is Real: 0.5\nCar:\n    wheel is Wheel\n",
                        std::make_shared<EvaluatorContext>());
    ASSERT_TRUE(run.root);
    // Only radius is given a value, so the sort yields a single path, and it leads through wheel.
    auto paths = run.model->getTopologicalSort();
    ASSERT_EQ(paths.size(), 1u);
    // Without outer types, the object on the way cannot be made.
    paths[0]->setOuterTypes(std::vector<std::shared_ptr<Korvo::Type>>(paths[0]->getSymbolCount()));

    auto reporter = std::make_shared<ErrorReporter>();
    // The model still holds the path just changed, so evaluating it again meets the null types;
    // the new reporter keeps the first run out of the count.
    Evaluator evaluator(std::make_shared<EvaluatorContext>(), reporter);
    EXPECT_EQ(evaluator.evalModel(run.model), nullptr);
    ASSERT_EQ(reporter->getErrorCount(), 1u);
    const auto& error = *reporter->getErrors()[0];
    EXPECT_EQ(error.getErrorCode(), Korvo::SemanticError::ModelDeclarationNotFound);
    EXPECT_EQ(error.getLine(), 4u);
    EXPECT_EQ(error.getColumn(), 5u);
    EXPECT_EQ(error.getSourceId(), "test.korvo");
    ASSERT_FALSE(log.errors().empty());
    // rfind with start 0 matches only at the beginning of the text, so this compares the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(log.errors().back().rfind("target type of wheel in ", 0), 0u) << log.errors().back();

    // Asked directly, the same path fails again and adds a second record, whatever the owner
    // object.
    EXPECT_EQ(evaluator.getOrCreateTargetInstance(std::make_shared<Object>(), paths[0], 1), nullptr);
    EXPECT_EQ(reporter->getErrorCount(), 2u);
}

TEST(FailureRecords, NoModelIsARecordToo) {
    auto reporter = std::make_shared<ErrorReporter>();
    // The fixture returns before evaluation when there is no model, so the evaluator is called
    // directly.
    Evaluator evaluator(std::make_shared<EvaluatorContext>(), reporter);
    EXPECT_EQ(evaluator.evalModel(nullptr), nullptr);
    ASSERT_EQ(reporter->getErrorCount(), 1u);
    EXPECT_EQ(reporter->getErrors()[0]->getErrorCode(), Korvo::SemanticError::ModelDeclarationNotFound);
}

TEST(FailureRecords, ThrowingFactoryIsAMissingImplementationAtTheMember) {
    auto registry = std::make_shared<EvaluatorContext>();
    // The key starts with Test because the fixture puts each text in that namespace by default.
    // The return type is spelled out because a body that only throws would make the lambda return
    // void.
    registry->registerFactory("Test::Wheel", []() -> std::shared_ptr<Object> { throw std::runtime_error("no"); });
    auto run = evaluate("Wheel:\n    radius is Real: 0.5\nCar:\n    wheel is Wheel\n    ok is Real: 1.0\n", registry);
    ASSERT_TRUE(run.root);
    EXPECT_EQ(run.evaluationErrors(), std::vector<std::string>{"30006@2:5"});
    EXPECT_EQ(run.root->getNumber("ok"), 1.0);
}

// A typed member that only takes Reals, as a generated class's setter does.
class Strict : public Object {
public:
    void setDynamic(const std::string& name, Any&& value) override {
        if (name == "mass") {
            // asReal throws for a String before the assignment, so mass keeps its old value.
            mass = value.asReal();
            return;
        }
        Object::setDynamic(name, std::move(value));
    }
    double mass = 0.0;
};

TEST(FailureRecords, ThrowingSetterIsAMissingImplementationAtTheMember) {
    auto registry = std::make_shared<EvaluatorContext>();
    registry->registerFactory("Test::Part", []() -> std::shared_ptr<Object> { return std::make_shared<Strict>(); });
    // Declaring mass as String makes "heavy" agree with its declaration, so the mismatch first
    // appears in the native setter. size takes the base class's route and is stored.
    auto run = evaluate("Part:\n    mass is String: \"heavy\"\n    size is Real: 2.0\n", registry);
    ASSERT_TRUE(run.root);
    EXPECT_EQ(run.evaluationErrors(), std::vector<std::string>{"30006@2:5"});
    EXPECT_EQ(run.root->getNumber("size"), 2.0);
}

TEST(FailureRecords, ASilentFailureInACleanLoadIsRecorded) {
    // A number constant whose bound type the analysis left unset.
    auto document = Korvo::Document::create("bare.korvo", {});
    auto constant = Korvo::Constant::create(Korvo::Token(Korvo::TokenType::Number, "12", 3, 7));
    auto reporter = std::make_shared<ErrorReporter>();
    ExpressionEvaluator evaluator(std::make_shared<EvaluatorContext>(), reporter);
    evaluator.setCurrentDocument(document);
    EXPECT_TRUE(evaluator.evalDynamic(constant).isUndefined());
    ASSERT_EQ(reporter->getErrorCount(), 1u);
    EXPECT_EQ(reporter->getErrors()[0]->getErrorCode(), Korvo::SyntaxError::InvalidExpression);
    EXPECT_EQ(reporter->getErrors()[0]->getLine(), 3u);
    EXPECT_EQ(reporter->getErrors()[0]->getSourceId(), "bare.korvo");
    // With a record already there, a further silent failure adds none.
    EXPECT_TRUE(evaluator.evalDynamic(constant).isUndefined());
    EXPECT_EQ(reporter->getErrorCount(), 1u);
    // An invalid node gives Undefined without any record.
    constant->setValid(false);
    // A new reporter is needed: the first one already holds a record, which would suppress another
    // and make a count of zero new records prove nothing.
    auto fresh = std::make_shared<ErrorReporter>();
    ExpressionEvaluator second(std::make_shared<EvaluatorContext>(), fresh);
    EXPECT_TRUE(second.evalDynamic(constant).isUndefined());
    EXPECT_EQ(fresh->getErrorCount(), 0u);
}

}  // namespace
