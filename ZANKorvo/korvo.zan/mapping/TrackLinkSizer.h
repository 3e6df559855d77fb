#pragma once
// The node callback of a track's mapping: sizes the link box of each node
// as the engine reports the nodes, from the description's height and width
// varied along the belt by its pulses and sinusoids, and the node's length.
// It writes the size into the model's box, maps the box onto the node's body
// and gives that body the link's mass properties.

#include <cstdint>
#include <memory>
#include <optional>

#include "zanVehicle/TrackNode.h"

namespace Korvo::Physics3D::Charges {
class Box;
}
namespace Korvo::Vehicles::Tracks {
class BoxLinkDescription;
class CyclicVariation;
}  // namespace Korvo::Vehicles::Tracks

namespace KorvoZan {
class KorvoToZanMapper;
}

namespace KorvoZan::Internal {

class TrackLinkSizer {
public:
    // A pulse of period 0 or a sinusoid of period 0 has no defined value
    // along the belt; it is logged and left out.
    TrackLinkSizer(KorvoToZanMapper& mapper, const Korvo::Vehicles::Tracks::BoxLinkDescription& description,
                   Korvo::Physics3D::Charges::Box& box, double height, double width);

    // One node, the next in belt order.
    void sizeNode(const zanVehicle::TrackNode& node);

private:
    struct Pulse {
        double amplitude;
        std::uint64_t period;
    };
    struct Sinusoid {
        double amplitude;
        double period;
    };
    static std::optional<Pulse> pulseOf(const std::shared_ptr<Korvo::Vehicles::Tracks::CyclicVariation>& variation);
    static std::optional<Sinusoid> sinusoidOf(
        const std::shared_ptr<Korvo::Vehicles::Tracks::CyclicVariation>& variation);
    double pulse(const std::optional<Pulse>& variation) const;
    static double sinusoid(const std::optional<Sinusoid>& variation, double distance);

    KorvoToZanMapper& mapper;
    const Korvo::Vehicles::Tracks::BoxLinkDescription& description;
    Korvo::Physics3D::Charges::Box& box;
    double baseHeight;
    double baseWidth;
    std::optional<Pulse> heightPulse;
    std::optional<Pulse> widthPulse;
    std::optional<Sinusoid> heightSinusoid;
    std::optional<Sinusoid> widthSinusoid;
    std::uint64_t nodeIndex = 0;
};

}  // namespace KorvoZan::Internal
