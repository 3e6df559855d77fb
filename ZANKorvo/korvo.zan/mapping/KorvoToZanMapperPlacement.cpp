// Placing a body by the transform of the system that holds it, for the
// building blocks that move a mapped body (track wheels, suction cups).

#include "korvo.zan/mapping/KorvoToZanMapper.h"

namespace KorvoZan {

namespace {

bool descendsFrom(const zan::Frame* frame, const zan::Frame* ancestor) {
    for (const zan::Frame* f = frame ? frame->getParent() : nullptr; f; f = f->getParent()) {
        if (f == ancestor) {
            return true;
        }
    }
    return false;
}

}  // namespace

void KorvoToZanMapper::placeBodyBySystem(zan::RigidBody& body, const std::shared_ptr<Korvo::Physics3D::System>& system,
                                         const zan::AffineMatrix4x4& transform) {
    zanSDK::AssemblyRef assembly = system_to_assembly.find(system);
    if (assembly && descendsFrom(body.getFrame(), assembly->getFrame())) {
        return;
    }
    body.setLocalTransform(transform * body.getLocalTransform());
}

}  // namespace KorvoZan
