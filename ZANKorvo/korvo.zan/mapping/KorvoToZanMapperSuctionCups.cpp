// Suction cups: an engine cup on the cup's body; a six-degree-of-freedom
// cup with a triangle-mesh geometry also gets the mesh deformer between its
// body and its gripper and the toggler between its collapsed and resting
// joints.

#include <spdlog/spdlog.h>

#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Robotics/Robotics.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/SuctionCupStateToggler.h"
#include "zanCollide/Trimesh.h"
#include "zanUtil/TrimeshDeformer.h"

namespace KorvoZan {

namespace {

namespace EndEffectors = Korvo::Robotics::EndEffectors;

// The cup's lip is probed at this many points, up to this far ahead.
constexpr unsigned long LIP_POINTS = 8;
constexpr double LIP_REACH = 0.01;

zanCollide::Trimesh* firstTrimesh(const zanCollide::Geometry& geometry) {
    for (const auto& shape : geometry.getShapes()) {
        if (auto* trimesh = dynamic_cast<zanCollide::Trimesh*>(shape.get())) {
            return trimesh;
        }
    }
    return nullptr;
}

}  // namespace

zanModel::SuctionCupRef KorvoToZanMapper::mapSuctionCup(
    const std::shared_ptr<Korvo::Robotics::EndEffectors::SuctionCup>& cup, zanModel::VacuumSystem* vacuumSystem) {
    zan::RigidBodyRef body = object_to_rigid_body.find(cup->body());
    if (!body) {
        return nullptr;
    }
    zanModel::SuctionCupRef engineCup = new zanModel::SuctionCup(body.get(), cup->lip_radius(), cup->resting_height(),
                                                                LIP_POINTS, mapVec3(cup->lip_normal(), 1.0), LIP_REACH);
    auto sixDof = std::dynamic_pointer_cast<EndEffectors::SixDofSuctionCup>(cup);
    if (!sixDof) {
        return engineCup;
    }
    zanCollide::GeometryRef geometry = object_to_geometry.find(sixDof->geometry());
    zanCollide::Trimesh* trimesh = geometry ? firstTrimesh(*geometry) : nullptr;
    if (!trimesh) {
        return engineCup;
    }
    auto connector = sixDof->gripper_connector();
    zan::RigidBodyRef holder = connector ? object_to_rigid_body.find(connector->redirected_parent()) : nullptr;
    zan::ref_ptr<zan::Constraint> collapsed = object_to_constraint.find(sixDof->collapsed_joint());
    zan::ref_ptr<zan::Constraint> resting = object_to_constraint.find(sixDof->resting_joint());
    if (!holder || !collapsed || !resting) {
        SPDLOG_WARN("Suction cup {} has no mapped gripper body or joints; it gets no deformer and no state toggler",
                    cup->getName());
        return engineCup;
    }

    // The cup starts on its resting joint, placed where that one holds it;
    // the collapsed joint pulls it in to its collapsed mount once it seals.
    collapsed->setJoinsAttachments(true);

    zanUtil::TrimeshDeformerRef deformer = new zanUtil::TrimeshDeformer(trimesh, geometry.get());
    deformer->setEnableUpdateCollisionGeometry(false);
    zan::ref_ptr<zan::Frame> bodyFrame = new zan::Frame();
    zan::ref_ptr<zan::Frame> gripperFrame = new zan::Frame();
    gripperFrame->setParent(holder->getFrame());
    gripperFrame->setLocalTranslate(mapVec3(connector->position(), 1.0));
    gripperFrame->postTransformUpdate();
    bodyFrame->setParent(body->getFrame());
    deformer->activateDualFrameInterapolation(bodyFrame.get(), gripperFrame.get(),
                                              mapVec3(sixDof->local_geometry_axis(), 1.0));
    event_listeners.push_back(deformer);
    event_listeners.push_back(new SuctionCupStateToggler(engineCup.get(), gripperFrame.get(), bodyFrame.get(),
                                                         collapsed.get(), resting.get(), vacuumSystem));

    auto transform = cup->local_transform();
    placeBodyBySystem(*body, cup, transform ? mapTransform(*transform) : zan::AffineMatrix4x4());
    return engineCup;
}

}  // namespace KorvoZan
