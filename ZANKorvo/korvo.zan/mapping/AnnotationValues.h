#pragma once
// Readers of the "zan_" annotations that tune the mapping. A setting counts
// only when the object carries exactly one annotation of the name and its
// value has the kind asked for. Numbers that the engine takes as integers
// are converted only when they fit.

#include <cstdint>
#include <optional>
#include <string>

namespace Korvo::Core {
class Object;
}

namespace KorvoZan::Internal {

std::optional<double> singleNumberAnnotation(const Korvo::Core::Object& object, const std::string& name);
std::optional<std::string> singleStringAnnotation(const Korvo::Core::Object& object, const std::string& name);
// True only for exactly one annotation whose value is the constant true.
bool singleTrueAnnotation(const Korvo::Core::Object& object, const std::string& name);

// The number truncated towards zero; no value for NaN or a number outside
// the integer type, whose conversion would be undefined.
std::optional<std::int32_t> truncateToInt32(double value);
std::optional<std::uint64_t> truncateToUInt64(double value);

}  // namespace KorvoZan::Internal
