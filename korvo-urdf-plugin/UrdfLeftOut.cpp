/*
 * Collects one phrase per finding, links before joints, and joins them at the end, so no findings
 * give the empty text on which mapModel skips its warning.
 */
#include "korvo-urdf-plugin/UrdfLeftOut.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <urdf_model/model.h>

#include <vector>

namespace Korvo::Plugins::Urdf {

namespace {

// A value of exactly 0 has no effect to lose and is not named; when both are 0 the result is empty
// and the caller drops the joint's entry.
std::string dynamicsOf(const urdf::JointDynamics& dynamics) {
    std::vector<std::string> values;
    if (dynamics.damping != 0) values.push_back(fmt::format("damping {}", dynamics.damping));
    if (dynamics.friction != 0) values.push_back(fmt::format("friction {}", dynamics.friction));
    return fmt::format("{}", fmt::join(values, ", "));
}

}  // namespace

std::string UrdfLeftOut::describe(const urdf::ModelInterface& model, const std::string& worldLink) {
    std::vector<std::string> items;
    // The maps hold links and joints by name: the list reads the same on every run.
    for (const auto& [name, link] : model.links_) {
        const std::size_t count = link->collision_array.size();
        // The count is unsigned, so the test for more than one also keeps count - 1 from wrapping
        // on a link without collisions. Three elements read "2 collision elements after its first
        // (3 in all)", two read "1 collision element".
        if (name != worldLink && count > 1) {
            items.push_back(fmt::format("link {}: {} collision element{} after its first ({} in all)", name,
                                        count - 1, count > 2 ? "s" : "", count));
        }
    }
    for (const auto& [name, joint] : model.joints_) {
        // The dynamics and mimic pointers are null on a joint without that element; a joint with
        // both gets two entries.
        if (joint->dynamics) {
            const std::string values = dynamicsOf(*joint->dynamics);
            if (!values.empty()) items.push_back(fmt::format("joint {}: <dynamics> {}", name, values));
        }
        if (joint->mimic) {
            items.push_back(fmt::format("joint {}: <mimic> of joint {}, multiplier {}, offset {}", name,
                                        joint->mimic->joint_name, joint->mimic->multiplier, joint->mimic->offset));
        }
    }
    return fmt::format("{}", fmt::join(items, "; "));
}

}  // namespace Korvo::Plugins::Urdf
