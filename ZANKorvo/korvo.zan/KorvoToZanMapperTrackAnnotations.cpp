// The "zan_track_" and "zan_set_" annotations of a track system onto the
// engine track's properties and internal merge properties. An annotation of
// the wrong kind is passed over; a property without its annotation keeps
// the engine's value.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "bundles/Vehicles/Vehicles.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.zan/AnnotationValues.h"
#include "korvo.zan/KorvoToZanMapper.h"

namespace KorvoZan {

namespace {

using Annotations = std::vector<Korvo::AnnotationPtr>;

// The first annotation of the name, when it is a number; a later one is
// never looked at.
std::optional<double> firstNumber(const Annotations& annotations) {
    if (annotations.empty() || !annotations.front()->isNumber()) {
        return std::nullopt;
    }
    return annotations.front()->asReal();
}

// The first annotation of the name that is a number.
std::optional<double> anyNumber(const Annotations& annotations) {
    for (const auto& annotation : annotations) {
        if (annotation->isNumber()) {
            return annotation->asReal();
        }
    }
    return std::nullopt;
}

// The first annotation of the name that is true or false.
std::optional<bool> flag(const Annotations& annotations) {
    for (const auto& annotation : annotations) {
        if (annotation->isTrue() || annotation->isFalse()) {
            return annotation->isTrue();
        }
    }
    return std::nullopt;
}

// The code of the first annotation that names a contact reduction exactly.
std::optional<int> contactReduction(const Annotations& annotations) {
    static const std::array<const char*, 4> levels = {"NONE", "MINIMAL", "MODERATE", "AGGRESSIVE"};
    for (const auto& annotation : annotations) {
        for (std::size_t code = 0; code < levels.size(); ++code) {
            if (annotation->isString(levels[code])) {
                return static_cast<int>(code);
            }
        }
    }
    return std::nullopt;
}

template <typename T>
void applyIf(const std::optional<T>& value, const std::function<void(T)>& set) {
    if (value) {
        set(*value);
    }
}

// The hinge range is on as soon as either bound is annotated; a bound that
// is absent or not a number is open.
void applyHingeRange(const Korvo::Core::Object& system, zanVehicle::TrackProperties& properties) {
    Annotations lower = system.findAnnotations("zan_track_hinge_range_lower");
    Annotations upper = system.findAnnotations("zan_track_hinge_range_upper");
    if (lower.empty() && upper.empty()) {
        return;
    }
    properties.setEnableHingeRange(true);
    properties.setHingeRangeRange(firstNumber(lower).value_or(-zan::Infinity), firstNumber(upper).value_or(zan::Infinity));
}

void applyTrackProperties(const Korvo::Core::Object& system, zanVehicle::TrackProperties& properties) {
    auto find = [&system](const char* name) { return system.findAnnotations(name); };
    applyIf<double>(firstNumber(find("zan_track_node_wheel_overlap")),
                    [&](double v) { properties.setTransformNodesToWheelsOverlap(v); });
    applyIf<bool>(flag(find("zan_track_on_initialize_merge_nodes_to_wheels")),
                  [&](bool v) { properties.setEnableOnInitializeMergeNodesToWheels(v); });
    applyIf<bool>(flag(find("zan_track_on_initialize_transform_nodes_to_wheels")),
                  [&](bool v) { properties.setEnableOnInitializeTransformNodesToWheels(v); });
    applyHingeRange(system, properties);
    applyIf<double>(firstNumber(find("zan_track_hinge_compliance")),
                    [&](double v) { properties.setHingeCompliance(v); });
    applyIf<double>(firstNumber(find("zan_track_hinge_relaxation_time")),
                    [&](double v) { properties.setHingeDamping(v); });
    applyIf<double>(firstNumber(find("zan_track_stabilizing_friction_parameter")),
                    [&](double v) { properties.setStabilizingHingeFrictionParameter(v); });
    applyIf<double>(firstNumber(find("zan_track_min_stabilizing_normal_force")),
                    [&](double v) { properties.setMinStabilizingHingeNormalForce(v); });
    applyIf<double>(firstNumber(find("zan_track_node_wheel_merge_threshold")),
                    [&](double v) { properties.setNodesToWheelsMergeThreshold(v); });
    applyIf<double>(firstNumber(find("zan_track_node_wheel_split_threshold")),
                    [&](double v) { properties.setNodesToWheelsSplitThreshold(v); });
    // Truncated to a signed 32-bit count and widened with its sign; a number
    // outside that range is passed over.
    if (auto number = firstNumber(find("zan_track_num_nodes_in_average_direction"))) {
        applyIf<std::int32_t>(Internal::truncateToInt32(*number), [&](std::int32_t n) {
            properties.setNumNodesIncludedInAverageDirection(static_cast<std::uint64_t>(static_cast<std::int64_t>(n)));
        });
    }
}

void applyMergeProperties(const Korvo::Core::Object& system, zanVehicle::TrackInternalMergeProperties& properties) {
    auto find = [&system](const char* name) { return system.findAnnotations(name); };
    applyIf<bool>(flag(find("zan_set_enable_merge")), [&](bool v) { properties.setEnableMerge(v); });
    applyIf<int>(contactReduction(find("zan_set_contact_reduction")),
                 [&](int v) { properties.setContactReduction(v); });
    applyIf<bool>(flag(find("zan_set_enable_lock_to_reach_merge_condition")),
                  [&](bool v) { properties.setEnableLockToReachMergeCondition(v); });
    applyIf<double>(anyNumber(find("zan_set_lock_to_reach_merge_condition_compliance")),
                    [&](double v) { properties.setLockToReachMergeConditionCompliance(v); });
    applyIf<double>(anyNumber(find("zan_set_lock_to_reach_merge_condition_relaxation_time")),
                    [&](double v) { properties.setLockToReachMergeConditionDamping(v); });
    // Truncated to an unsigned 64-bit count; a number outside that range is
    // passed over.
    if (auto number = anyNumber(find("zan_set_num_nodes_per_merge_segment"))) {
        applyIf<std::uint64_t>(Internal::truncateToUInt64(*number),
                               [&](std::uint64_t n) { properties.setNumNodesPerMergeSegment(n); });
    }
}

}  // namespace

void KorvoToZanMapper::mapTrackAnnotations(const std::shared_ptr<Korvo::Vehicles::Tracks::System>& system,
                                           zanVehicle::Track* track) {
    if (!system || !track) {
        return;
    }
    applyTrackProperties(*system, *track->getProperties());
    applyMergeProperties(*system, *track->getInternalMergeProperties());
}

}  // namespace KorvoZan
