// Pass 3, member systems first: every track system becomes an engine track
// (...Tracks.cpp), added to the assembly of the track system's owner, which
// need not be the system that lists it.

#include <spdlog/spdlog.h>

#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Vehicles/Vehicles.h"
#include "korvo.zan/mapping/MapperMemberWalk.h"

namespace KorvoZan {

namespace {

using Korvo::Physics3D::System;
namespace Tracks = Korvo::Vehicles::Tracks;

}  // namespace

void KorvoToZanMapper::mapSystemPass3(const std::shared_ptr<System>& system,
                                      const zanSDK::AssemblyRef& /*assembly*/) {
    forEachMemberSystem(*system, [&](const std::shared_ptr<System>& member, const zanSDK::AssemblyRef& memberAssembly) {
        mapSystemPass3(member, memberAssembly);
    });
    forEachValue<Tracks::System>(*system, [&](const std::shared_ptr<Tracks::System>& trackSystem) {
        zanVehicle::TrackRef track = mapTrackSystem(trackSystem);
        if (!track) {
            return;
        }
        auto owner = std::dynamic_pointer_cast<System>(trackSystem->getOwner());
        zanSDK::AssemblyRef ownerAssembly = owner ? system_to_assembly.find(owner) : nullptr;
        if (!ownerAssembly) {
            SPDLOG_WARN("Track {} has no assembly of its owner to go into and is left out", trackSystem->getName());
            return;
        }
        ownerAssembly->add(track.get());
        tracks.push_back(track);
    });
}

}  // namespace KorvoZan
