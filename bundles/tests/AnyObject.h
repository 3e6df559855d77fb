#pragma once
// An object as a model value, from a pointer the caller may keep.

#include <memory>

#include "korvo.runtime/Any.h"
#include "korvo.runtime/Object.h"

namespace KorvoBundleTest {

inline Korvo::Core::Any object(std::shared_ptr<Korvo::Core::Object> value) { return Korvo::Core::Any(std::move(value)); }

}  // namespace KorvoBundleTest
