#pragma once
// The registries that join declarations of the bundles' model text to native
// code: factories, static methods and operators, each under a text key.

#include <memory>
#include <string>
#include <vector>

#include "korvo.runtime/Any.h"
#include "korvo.runtime/Registry.h"

namespace Korvo::Core {

class Object;

class EvaluatorContext {
public:
    using Factory = std::shared_ptr<Object> (*)();
    using StaticMethod = Any (*)(std::vector<Any>);
    using BinaryOperatorMethod = Any (*)(Any, Any);
    using UnaryOperatorMethod = Any (*)(Any);

    // Keys: "Math::Vec3" (factory), "Math::Vec3::fromXYZ" (static method),
    // "Math::operator_*::Math.Vec3::Real" (binary), "Math::operator_-::Math.Vec3" (unary).
    Registry<Factory> factories;
    Registry<StaticMethod> staticMethods;
    Registry<BinaryOperatorMethod> binaryOperatorMethods;
    // Filled by direct insertion; there is no register operation for it.
    Registry<UnaryOperatorMethod> unaryOperatorMethods;

    // Each stores under the key, replacing an earlier registration.
    void registerFactory(const char* key, Factory factory);
    void registerStaticMethod(const char* key, StaticMethod method);
    void registerBinaryOperatorMethod(const char* key, BinaryOperatorMethod method);
};

}  // namespace Korvo::Core
