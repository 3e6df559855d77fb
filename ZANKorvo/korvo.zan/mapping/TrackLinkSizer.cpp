/*
 * Reads the height and width variations of a link description once, in the constructor, as
 * optional pulses and sinusoids, then applies them node by node. sizeNode adds them to the base
 * sizes, writes the result into the one shared box, maps that box onto the node's body and
 * advances nodeIndex. That index is the only record of how far along the belt the walk is, so each
 * node must be passed once and in belt order.
 */
#include "korvo.zan/mapping/TrackLinkSizer.h"

#include <spdlog/spdlog.h>

#include <cmath>

#include "bundles/Math/Math.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Vehicles/Vehicles.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"

namespace KorvoZan::Internal {

namespace {

constexpr double PI = 3.141592653589793;

namespace Tracks = Korvo::Vehicles::Tracks;

std::shared_ptr<Tracks::CyclicVariation> heightVariation(const Tracks::BoxLinkDescription& description) {
    auto variation = description.variation();
    return variation ? variation->height_variation() : nullptr;
}

std::shared_ptr<Tracks::CyclicVariation> widthVariation(const Tracks::BoxLinkDescription& description) {
    auto variation = description.variation();
    return variation ? variation->width_variation() : nullptr;
}

Korvo::Core::Any vec3(double x, double y, double z) {
    return Korvo::Core::Any::fromObject(Korvo::Math::Vec3::fromXYZ(x, y, z));
}

}  // namespace

TrackLinkSizer::TrackLinkSizer(KorvoToZanMapper& mapper, const Tracks::BoxLinkDescription& description,
                               Korvo::Physics3D::Charges::Box& box, double height, double width)
    : mapper(mapper),
      description(description),
      box(box),
      baseHeight(height),
      baseWidth(width),
      heightPulse(pulseOf(heightVariation(description))),
      widthPulse(pulseOf(widthVariation(description))),
      heightSinusoid(sinusoidOf(heightVariation(description))),
      widthSinusoid(sinusoidOf(widthVariation(description))) {}

// A null variation, or one of another kind, fails the cast and gives no pulse. The constructor can
// therefore offer the same variation to pulseOf and sinusoidOf without testing its kind first.
std::optional<TrackLinkSizer::Pulse> TrackLinkSizer::pulseOf(const std::shared_ptr<Tracks::CyclicVariation>& variation) {
    auto pulse = std::dynamic_pointer_cast<Tracks::DiscretePulseVariation>(variation);
    if (!pulse) {
        return std::nullopt;
    }
    // The period becomes the divisor of an integer modulo in pulse, where zero would be undefined
    // behaviour.
    if (pulse->discrete_period() == 0) {
        SPDLOG_WARN("Link variation {} has a discrete period of 0 and is left out", pulse->getName());
        return std::nullopt;
    }
    // A negative period counts modulo 2^64, as the node index does.
    return Pulse{pulse->additional_amplitude(), static_cast<std::uint64_t>(pulse->discrete_period())};
}

std::optional<TrackLinkSizer::Sinusoid> TrackLinkSizer::sinusoidOf(
    const std::shared_ptr<Tracks::CyclicVariation>& variation) {
    auto sinusoid = std::dynamic_pointer_cast<Tracks::SinusoidalVariation>(variation);
    if (!sinusoid) {
        return std::nullopt;
    }
    if (sinusoid->period() == 0.0) {
        SPDLOG_WARN("Link variation {} has a period of 0 and is left out", sinusoid->getName());
        return std::nullopt;
    }
    return Sinusoid{sinusoid->additional_amplitude(), sinusoid->period()};
}

double TrackLinkSizer::pulse(const std::optional<Pulse>& variation) const {
    // With period 3 and amplitude 0.02, nodes 0, 3 and 6 gain 0.02 and the nodes between them gain
    // nothing.
    return variation && nodeIndex % variation->period == 0 ? variation->amplitude : 0.0;
}

double TrackLinkSizer::sinusoid(const std::optional<Sinusoid>& variation, double distance) {
    // The sine changes sign after one period and repeats after two: with period 2, distance 1
    // gives the full amplitude and distance 3 its negative.
    return variation ? variation->amplitude * std::sin(distance / variation->period * PI) : 0.0;
}

void TrackLinkSizer::sizeNode(const zanVehicle::TrackNode& node) {
    double height = baseHeight + pulse(heightPulse);
    double width = baseWidth + pulse(widthPulse);
    const double length = node.getLength();
    // The node's centre along the belt, were all nodes of its length.
    const double distance = (static_cast<double>(nodeIndex) + 0.5) * length;
    // Node 2 with a length of 0.2 is sampled at (2 + 0.5) * 0.2 = 0.5, for height and width alike.
    height += sinusoid(heightSinusoid, distance);
    width += sinusoid(widthSinusoid, distance);

    // Extra height grows towards -x: the face at +baseHeight/2 stays put.
    box.setDynamic("size", vec3(height, width, length));
    // With baseHeight 0.1 and height 0.14 the centre moves to x = -0.02, so the box spans -0.09 to
    // 0.05 and its upper face is still at 0.05.
    if (auto transform = box.local_transform()) {
        transform->setDynamic("position", vec3((baseHeight - height) * 0.5, 0, node.getHalfExtents().z()));
    }
    zan::RigidBodyRef body = node.getRigidBody();
    if (body) {
        // mapBox is given the shared box itself, so this node's size and position must be written
        // before the call.
        zanCollide::GeometryRef geometry = mapper.mapBox(box);
        body->add(geometry.get(), false);
        auto inertia = description.inertia();
        auto cmTransform = description.local_cm_transform();
        if (inertia && cmTransform) {
            mapper.mapMassProperties(body, *inertia, *cmTransform);
        }
    }
    // A node without a body counts too; otherwise the nodes after it would get the pulses and
    // distances of their predecessors.
    ++nodeIndex;
}

}  // namespace KorvoZan::Internal
