// The "zan_track_" and "zan_set_" annotations of a track system onto the
// engine track's properties and internal merge properties. An annotation of
// the wrong kind is passed over; a property without its annotation keeps
// the engine's value.

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "bundles/Vehicles/Vehicles.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.zan/mapping/AnnotationValues.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"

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

using TrackProperties = zanVehicle::TrackProperties;
using MergeProperties = zanVehicle::TrackInternalMergeProperties;

template <typename Properties, typename T>
using Setters = std::initializer_list<std::pair<const char*, void (Properties::*)(T)>>;

// Each property whose annotation `read` finds a value in is set to it.
template <typename Properties, typename T>
void applyEach(const Korvo::Core::Object& system, Properties& properties,
               std::optional<T> (*read)(const Annotations&), Setters<Properties, T> setters) {
    for (const auto& [name, set] : setters) {
        if (std::optional<T> value = read(system.findAnnotations(name))) {
            (properties.*set)(*value);
        }
    }
}

// The hinge range is on as soon as either bound is annotated; a bound that
// is absent or not a number is open.
void applyHingeRange(const Korvo::Core::Object& system, TrackProperties& properties) {
    Annotations lower = system.findAnnotations("zan_track_hinge_range_lower");
    Annotations upper = system.findAnnotations("zan_track_hinge_range_upper");
    if (lower.empty() && upper.empty()) {
        return;
    }
    properties.setEnableHingeRange(true);
    properties.setHingeRangeRange(firstNumber(lower).value_or(-zan::Infinity), firstNumber(upper).value_or(zan::Infinity));
}

void applyTrackProperties(const Korvo::Core::Object& system, TrackProperties& properties) {
    applyEach<TrackProperties, bool>(
        system, properties, flag,
        {{"zan_track_on_initialize_merge_nodes_to_wheels", &TrackProperties::setEnableOnInitializeMergeNodesToWheels},
         {"zan_track_on_initialize_transform_nodes_to_wheels",
          &TrackProperties::setEnableOnInitializeTransformNodesToWheels}});
    applyHingeRange(system, properties);
    applyEach<TrackProperties, double>(
        system, properties, firstNumber,
        {{"zan_track_node_wheel_overlap", &TrackProperties::setTransformNodesToWheelsOverlap},
         {"zan_track_hinge_compliance", &TrackProperties::setHingeCompliance},
         {"zan_track_hinge_relaxation_time", &TrackProperties::setHingeDamping},
         {"zan_track_stabilizing_friction_parameter", &TrackProperties::setStabilizingHingeFrictionParameter},
         {"zan_track_min_stabilizing_normal_force", &TrackProperties::setMinStabilizingHingeNormalForce},
         {"zan_track_node_wheel_merge_threshold", &TrackProperties::setNodesToWheelsMergeThreshold},
         {"zan_track_node_wheel_split_threshold", &TrackProperties::setNodesToWheelsSplitThreshold}});
    // Truncated to a signed 32-bit count and widened with its sign; a number
    // outside that range is passed over.
    if (auto number = firstNumber(system.findAnnotations("zan_track_num_nodes_in_average_direction"))) {
        if (auto n = Internal::truncateToInt32(*number)) {
            properties.setNumNodesIncludedInAverageDirection(static_cast<std::uint64_t>(static_cast<std::int64_t>(*n)));
        }
    }
}

void applyMergeProperties(const Korvo::Core::Object& system, MergeProperties& properties) {
    applyEach<MergeProperties, bool>(
        system, properties, flag,
        {{"zan_set_enable_merge", &MergeProperties::setEnableMerge},
         {"zan_set_enable_lock_to_reach_merge_condition", &MergeProperties::setEnableLockToReachMergeCondition}});
    if (auto reduction = contactReduction(system.findAnnotations("zan_set_contact_reduction"))) {
        properties.setContactReduction(*reduction);
    }
    applyEach<MergeProperties, double>(
        system, properties, anyNumber,
        {{"zan_set_lock_to_reach_merge_condition_compliance", &MergeProperties::setLockToReachMergeConditionCompliance},
         {"zan_set_lock_to_reach_merge_condition_relaxation_time",
          &MergeProperties::setLockToReachMergeConditionDamping}});
    // Truncated to an unsigned 64-bit count; a number outside that range is
    // passed over.
    if (auto number = anyNumber(system.findAnnotations("zan_set_num_nodes_per_merge_segment"))) {
        if (auto n = Internal::truncateToUInt64(*number)) {
            properties.setNumNodesPerMergeSegment(*n);
        }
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
