/*
 * Looks up an object's annotations by name and turns a sole match into a number, string or flag,
 * and narrows doubles to integers. The readers share one lookup that gives null for none or
 * several, so duplicates count as unset instead of the first or last winning.
 */
#include "korvo.zan/mapping/AnnotationValues.h"

#include <cmath>

#include "korvo.nodes/Annotation.h"
#include "korvo.runtime/Object.h"

namespace KorvoZan::Internal {

namespace {

Korvo::AnnotationPtr single(const Korvo::Core::Object& object, const std::string& name) {
    auto annotations = object.findAnnotations(name);
    return annotations.size() == 1 ? annotations.front() : nullptr;
}

// Truncates when the value lies strictly between the bounds, which are
// exact doubles one past the type's range on each side.
template <typename Int>
std::optional<Int> truncate(double value, double belowLowest, double aboveHighest) {
    // Written as a negated range test because NaN fails both comparisons and so is rejected too.
    if (!(value > belowLowest && value < aboveHighest)) {
        return std::nullopt;
    }
    return static_cast<Int>(std::trunc(value));
}

}  // namespace

std::optional<double> singleNumberAnnotation(const Korvo::Core::Object& object, const std::string& name) {
    auto annotation = single(object, name);
    if (!annotation || !annotation->isNumber()) {
        return std::nullopt;
    }
    return annotation->asReal();
}

std::optional<std::string> singleStringAnnotation(const Korvo::Core::Object& object, const std::string& name) {
    auto annotation = single(object, name);
    if (!annotation || !annotation->isString()) {
        return std::nullopt;
    }
    return annotation->asString();
}

bool singleTrueAnnotation(const Korvo::Core::Object& object, const std::string& name) {
    auto annotation = single(object, name);
    return annotation && annotation->isTrue();
}

// The bounds are exclusive, so 2147483647.9 still gives 2147483647, while 2147483648 gives no
// value.
std::optional<std::int32_t> truncateToInt32(double value) {
    return truncate<std::int32_t>(value, -2147483649.0, 2147483648.0);
}

// Anything above -1 passes, so -0.5 becomes 0; the upper bound is 2 to the 64th.
std::optional<std::uint64_t> truncateToUInt64(double value) {
    return truncate<std::uint64_t>(value, -1.0, 18446744073709551616.0);
}

}  // namespace KorvoZan::Internal
