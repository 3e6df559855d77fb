// Tracks for pass 3: a track system becomes an engine track with its
// wheels, its link material and a box geometry and mass on every node, tuned
// by the track system's "zan_" annotations (...TrackAnnotations.cpp).

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <optional>
#include <string>

#include "bundles/Math/Math.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Vehicles/Vehicles.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/mapping/TrackLinkSizer.h"
#include "korvo.zan/ZANKorvoError.h"

namespace KorvoZan {

namespace {

namespace Tracks = Korvo::Vehicles::Tracks;

// Turns a track system into an engine track, or returns null when the belt, link sizes, link count
// or pose cannot be used. mapTrackSystem makes these checks before it creates the track, then
// places the track, adds the wheels, and sets up the links when there is a box description. A
// wheel that cannot be mapped is left out by addTrackWheel and does not stop the track. Wheels
// find their bodies in object_to_rigid_body, so bodies must be mapped before tracks.
constexpr double DEFAULT_LINK_SIZE = 0.1;

// The message is a format string with one placeholder, which addTrackWheel fills with a name.
struct WheelKind {
    zanVehicle::TrackWheel::Model model;
    const char* missingBodyMessage;
};

// The kind of a cylindrical road wheel by its class; none for a wheel of
// none of the three kinds.
std::optional<WheelKind> wheelKind(const Tracks::CylindricalRoadWheel& wheel) {
    if (dynamic_cast<const Tracks::CylindricalSprocket*>(&wheel)) {
        return WheelKind{zanVehicle::TrackWheel::SPROCKET, "Could not find mapped body of Cylindrical Sprocket: {}"};
    }
    if (dynamic_cast<const Tracks::CylindricalIdler*>(&wheel)) {
        return WheelKind{zanVehicle::TrackWheel::IDLER, "Could not find mapped body of Cylindrical Idler: {}"};
    }
    if (dynamic_cast<const Tracks::CylindricalRoller*>(&wheel)) {
        return WheelKind{zanVehicle::TrackWheel::ROLLER, "Could not find mapped body of Cylindrical Roller: {}"};
    }
    return std::nullopt;
}

// The wheel's axle in its body: the engine's y axis turned onto the wheel's
// centre axis.
zan::AffineMatrix4x4 wheelAxisRotation(const Tracks::RoadWheel& wheel) {
    // A centre axis of (0, 1, 0) gives no turn; (0, 0, 1) gives a quarter turn about x.
    zan::AffineMatrix4x4 rotation;
    rotation.setRotate(zan::Quat(zan::Vec3(0, 1, 0), KorvoToZanMapper::mapVec3(wheel.local_center_axis(), 1.0)));
    return rotation;
}

zan::AffineMatrix4x4 wheelTransform(const Tracks::RoadWheel& wheel) {
    auto transform = wheel.local_transform();
    return transform ? KorvoToZanMapper::mapTransform(*transform) : zan::AffineMatrix4x4();
}

}  // namespace

zanVehicle::TrackRef KorvoToZanMapper::mapTrackSystem(const std::shared_ptr<Korvo::Vehicles::Tracks::System>& system) {
    // A missing belt and a belt of another class both make the cast null, and the system is given
    // up without a report.
    auto belt = std::dynamic_pointer_cast<Tracks::FixedLinkCountBelt>(system->belt());
    if (!belt) {
        return nullptr;
    }
    auto boxDescription = std::dynamic_pointer_cast<Tracks::BoxLinkDescription>(belt->link_description());
    if (boxDescription && !(checkLength(*boxDescription, "width", boxDescription->width()) &&
                            checkLength(*boxDescription, "height", boxDescription->height()))) {
        return nullptr;
    }
    // Without a box description both sizes fall back to 0.1, and mapTrackLinks is not called
    // below.
    const double width = boxDescription ? boxDescription->width() : DEFAULT_LINK_SIZE;
    const double height = boxDescription ? boxDescription->height() : DEFAULT_LINK_SIZE;
    if (belt->link_count() <= 0) {
        reportValue(ZANKorvoError::ValueNotPositive, *belt, "link_count", std::to_string(belt->link_count()));
        return nullptr;
    }
    // The count is above 0 here, so the cast to unsigned cannot wrap a negative into a huge
    // number.
    if (static_cast<std::uint64_t>(belt->link_count()) > zanVehicle::Track::MAX_NODES) {
        reportValue(ZANKorvoError::ValueOutOfRange, *belt, "link_count",
                    fmt::format("{} (at most {})", belt->link_count(), zanVehicle::Track::MAX_NODES));
        return nullptr;
    }
    if (!checkPose(*system, "local_transform", system->local_transform())) {
        return nullptr;
    }
    const auto linkCount = static_cast<std::uint64_t>(belt->link_count());

    zanVehicle::TrackRef track =
        new zanVehicle::Track(linkCount, width, height, system->initial_distance_tension());
    track->setName(mapName(system->getName() + "_track"));
    if (auto transform = system->local_transform()) {
        mapLocalTransform(*track->getFrame(), *transform);
    }
    for (const auto& wheel : system->road_wheels()) {
        addTrackWheel(*track, wheel);
    }
    if (boxDescription) {
        mapTrackLinks(*track, *boxDescription, width, height);
    }
    mapTrackAnnotations(system, track.get());
    return track;
}

void KorvoToZanMapper::addTrackWheel(zanVehicle::Track& track,
                                     const std::shared_ptr<Korvo::Vehicles::Tracks::RoadWheel>& wheel) {
    if (!wheel) {
        return;
    }
    auto cylindrical = std::dynamic_pointer_cast<Tracks::CylindricalRoadWheel>(wheel);
    if (!cylindrical) {
        SPDLOG_ERROR("Road wheel {} not inheriting from CylindricalRoadWheel, not supported.", wheel->getName());
        return;
    }
    const zan::AffineMatrix4x4 axis = wheelAxisRotation(*wheel);
    const zan::AffineMatrix4x4 placement = wheelTransform(*wheel);
    // A cylindrical wheel of no known kind is dropped without a message, unlike a non-cylindrical
    // one, which is logged above.
    std::optional<WheelKind> kind = wheelKind(*cylindrical);
    if (!kind) {
        return;
    }
    if (!checkLength(*cylindrical, "radius", cylindrical->radius())) {
        return;
    }
    auto body = cylindrical->body();
    zan::RigidBodyRef engineBody = object_to_rigid_body.find(body);
    if (!engineBody) {
        // The body's own name is used if there is a body that was not mapped; if the wheel has
        // none, the wheel's name stands in.
        spdlog::error(kind->missingBodyMessage, body ? body->getName() : wheel->getName());
        return;
    }
    // Comes after every check, so a refused wheel leaves its body where it was. The placement is
    // multiplied onto the body's current local transform, so a second call for the same wheel
    // would move the body again, unless its frame hangs below the system's assembly, in which case
    // it is not moved at all.
    placeBodyBySystem(*engineBody, wheel, placement);
    track.add(new zanVehicle::TrackWheel(kind->model, cylindrical->radius(), engineBody.get(), axis));
}

void KorvoToZanMapper::mapTrackLinks(zanVehicle::Track& track,
                                     const Korvo::Vehicles::Tracks::BoxLinkDescription& description, double width,
                                     double height) {
    auto box = description.contact_geometry();
    // Returning here skips the material and the initialize call as well as the node geometry.
    if (!box) {
        SPDLOG_WARN("Link description {} has no box; the track's nodes get no geometry", description.getName());
        return;
    }
    // The default material stays the engine's default.
    findAndMapMaterialInGeometry(box);
    if (zan::MaterialRef material = material_to_zan_material.find(box->material())) {
        track.setMaterial(material.get());
    }
    // The callback holds this local by reference, so it must not be called after this method
    // returns.
    Internal::TrackLinkSizer sizer(*this, description, *box, height, width);
    // The engine calls back once per node, in node order, before returning.
    track.initialize([&sizer](const zanVehicle::TrackNode& node) { sizer.sizeNode(node); });
}

}  // namespace KorvoZan
