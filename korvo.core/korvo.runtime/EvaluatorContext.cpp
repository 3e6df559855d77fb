/*
 * Registers native functions under text keys by assigning through each registry's index operator,
 * so the last registration for a key wins.
 */
#include "korvo.runtime/EvaluatorContext.h"

namespace Korvo::Core {

void EvaluatorContext::registerFactory(const char* key, Factory factory) {
    factories[key] = factory;
}

void EvaluatorContext::registerStaticMethod(const char* key, StaticMethod method) {
    staticMethods[key] = method;
}

void EvaluatorContext::registerBinaryOperatorMethod(const char* key, BinaryOperatorMethod method) {
    binaryOperatorMethods[key] = method;
}

}  // namespace Korvo::Core
