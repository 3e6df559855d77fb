/*
 * Supplies the native side and the matching model text for the evaluator tests. testRegistry binds
 * factories, operators and static methods by string key, while member methods are reached through
 * TestVec::callDynamic by name. The two sides meet only in those strings, so a renamed method or
 * operand type must be changed in both testRegistry and testVecDeclarations. Some natives fail on
 * purpose.
 */
#pragma once
// Native stand-ins for a bundle: a vector class with member methods, its
// factory, operators and static methods, registered under the keys that
// the test model texts (namespace Test) give.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvo.runtime/EvaluatorContext.h"
#include "korvo.runtime/Object.h"

namespace Korvo::Testing {

class TestVec : public Core::Object {
public:
    TestVec() {
        // The object keeps only a pointer to its type list, so the list has to outlive it; one
        // static list serves all instances.
        static const TypeList types = extendedTypeList("Korvo::Testing::TestVec");
        typeList = &types;
    }

    Core::Any callDynamic(const std::string& name, const std::vector<Core::Any>& args) override {
        // Uses at(), so a call with too few arguments throws instead of reading past the end.
        if (name == "scaled") return Core::Any(getDynamic("x").asReal() * args.at(0).asReal());
        if (name == "blowUp") throw std::runtime_error("native failure");
        if (name == "echo") return args.at(0);
        if (name == "plain") return Core::Any::fromObject(std::make_shared<Core::Object>());
        // Unknown names go to the base class, which logs them and returns an undefined value.
        return Object::callDynamic(name, args);
    }

    static std::shared_ptr<Core::Object> create() { return std::make_shared<TestVec>(); }

    // Makes a new object per call and sets no model type, name or owner on it; the evaluator adds
    // those to a native's result.
    static Core::Any withX(double x) {
        auto vec = std::make_shared<TestVec>();
        vec->setDynamic("x", Core::Any(x));
        return Core::Any::fromObject(vec);
    }
};

// The value must hold an object whose x is a number.
inline double xOf(const Core::Any& value) { return value.asObject()->getDynamic("x").asReal(); }

inline std::shared_ptr<Core::EvaluatorContext> testRegistry() {
    auto registry = std::make_shared<Core::EvaluatorContext>();
    registry->registerFactory("Test::V", TestVec::create);
    // Operator keys list the operand types in order. A model type carries its namespace with a
    // dot, as in Test.V, and a built-in type such as Real stands alone.
    registry->registerBinaryOperatorMethod("Test::operator_+::Test.V::Test.V",
                                           [](Core::Any a, Core::Any b) { return TestVec::withX(xOf(a) + xOf(b)); });
    registry->registerBinaryOperatorMethod("Test::operator_*::Real::Test.V",
                                           [](Core::Any s, Core::Any v) { return TestVec::withX(s.asReal() * xOf(v)); });
    // Reads its left operand as a number, which it is not: the native throws.
    registry->registerBinaryOperatorMethod("Test::operator_/::Test.V::Test.V",
                                           [](Core::Any a, Core::Any b) { return Core::Any(a.asReal() / xOf(b)); });
    registry->unaryOperatorMethods["Test::operator_-::Test.V"] = [](Core::Any v) { return TestVec::withX(-xOf(v)); };
    registry->registerStaticMethod("Test::V::fromX", [](std::vector<Core::Any> args) {
        return TestVec::withX(args.at(0).asReal());
    });
    // Returns successfully but without a value, which the evaluator treats like a missing native.
    registry->registerStaticMethod("Test::V::nothing", [](std::vector<Core::Any>) { return Core::Any(); });
    registry->registerStaticMethod("Test::V::explode", [](std::vector<Core::Any> args) {
        return Core::Any(args.at(5).asReal());  // out of range: throws
    });
    return registry;
}

// The model text that declares what testRegistry implements, and some that it does not.
inline const char* testVecDeclarations() {
    // Tests that expect error positions count on these being 16 lines. The static method
    // unregistered, the member method absent and the binary minus have no native; the unary minus
    // has one.
    return "V:\n"
           "    x is Real: 0.0\n"
           "    static fn fromX(x: Real) -> V\n"
           "    static fn nothing() -> V\n"
           "    static fn explode() -> V\n"
           "    static fn unregistered() -> V\n"
           "    fn scaled(f: Real) -> Real\n"
           "    fn blowUp() -> Real\n"
           "    fn plain() -> V\n"
           "    fn absent() -> Real\n"
           "    fn echo(v: Real) -> Real\n"
           "operator + (a: V, b: V) -> V\n"
           "operator * (s: Real, v: V) -> V\n"
           "operator / (a: V, b: V) -> V\n"
           "operator - (a: V, b: V) -> V\n"
           "operator - (v: V) -> V\n";
}

}  // namespace Korvo::Testing
