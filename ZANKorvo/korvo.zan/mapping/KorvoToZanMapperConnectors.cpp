// Mate connectors as joint attachment frames and as observer frames. A
// connector's frame has its origin at `position`, its z axis along
// `main_axis` and its x axis along `normal` made orthogonal to the main axis.

#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

#include "bundles/Math/ElementsOf.h"
#include "bundles/Math/Math.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/ZANKorvoError.h"

namespace KorvoZan {

namespace {

using Korvo::Math::Quat;
using Korvo::Math::Vec3;
namespace Charges = Korvo::Physics3D::Charges;

std::shared_ptr<Vec3> orDefault(const std::shared_ptr<Vec3>& v, std::shared_ptr<Vec3> (*fallback)()) {
    return v ? v : fallback();
}

std::shared_ptr<Vec3> zero() { return Vec3::fromXYZ(0, 0, 0); }

Korvo::Math::Internal::VecElements elementsOr(const std::shared_ptr<Vec3>& v,
                                              const Korvo::Math::Internal::VecElements& fallback) {
    return v ? Korvo::Math::Internal::elementsOf(*v) : fallback;
}

// The object the connector's vectors are given in: the redirected parent of
// a redirected connector, else its owner.
std::shared_ptr<Korvo::Core::Object> anchorOf(const Charges::MateConnector& connector) {
    if (auto redirected = dynamic_cast<const Charges::RedirectedMateConnector*>(&connector)) {
        return redirected->redirected_parent();
    }
    return connector.getOwner();
}

}  // namespace

zan::ref_ptr<zan::Frame> KorvoToZanMapper::mapMateConnector(const std::shared_ptr<Charges::MateConnector>& connector) {
    zan::ref_ptr<zan::Frame> result = new zan::Frame();
    if (!connector) {
        return result;
    }
    zan::ref_ptr<zan::Frame> working = new zan::Frame();
    if (zan::ref_ptr<zan::Frame> anchorFrame = object_to_frame.find(anchorOf(*connector))) {
        working->setParent(anchorFrame.get());
    }
    working->setLocalTranslate(mapVec3(connector->position(), 1.0));
    working->postTransformUpdate();

    // On plain numbers, through the steps of Vec3 and Quat: a load places
    // many connectors.
    namespace In = Korvo::Math::Internal;
    const In::VecElements normal = elementsOr(connector->normal(), {1.0, 0.0, 0.0});
    const In::VecElements m = In::normal(elementsOr(connector->main_axis(), {0.0, 0.0, 1.0}));
    const double along = In::dot(normal, m);
    const In::VecElements orthogonalNormal =
        In::normal({normal[0] - m[0] * along, normal[1] - m[1] * along, normal[2] - m[2] * along});
    // A normal along the main axis, pointing either way, leaves no direction
    // for the x axis.
    const double d = In::dot(In::normal(normal), m);
    if (std::abs(std::abs(d) - 1.0) < std::numeric_limits<double>::epsilon()) {
        reportAtMember(ZANKorvoError::ParallelMateConnectorAxes, *connector);
    }
    const In::QuatElements q1 = In::fromTo({0.0, 0.0, 1.0}, m);
    const In::VecElements x1 = In::rotate(q1, {1.0, 0.0, 0.0});
    const In::QuatElements q2 = In::angleAxis(In::angleBetween(x1, orthogonalNormal, m), m);
    // The engine's product turns by its left operand first: q1, then q2.
    working->setLocalRotate(zan::Quat(q1[0], q1[1], q1[2], q1[3]) * zan::Quat(q2[0], q2[1], q2[2], q2[3]));

    result->setLocalTranslate(working->getMatrix().getTranslate());
    result->postTransformUpdate();
    result->setLocalRotate(working->getRotate());
    return result;
}

zan::ObserverFrameRef KorvoToZanMapper::mapMateConnectorToObserverFrame(
    const std::shared_ptr<Charges::MateConnector>& connector) {
    if (!connector) {
        return nullptr;
    }
    auto modelBody = std::dynamic_pointer_cast<Korvo::Physics3D::Bodies::RigidBody>(anchorOf(*connector));
    zan::RigidBodyRef body = modelBody ? lookupZanRigidBody(modelBody) : nullptr;
    if (!body) {
        SPDLOG_WARN("Could not find ZAN rigid body for mate connector {}, creating a static ObserverFrame",
                    connector->getName());
    }
    auto pose = Korvo::Math::AffineTransform::fromAxes(orDefault(connector->main_axis(), &Vec3::Z_AXIS),
                                                        orDefault(connector->normal(), &Vec3::X_AXIS),
                                                        orDefault(connector->position(), &zero));
    zan::ObserverFrameRef frame = new zan::ObserverFrame(body.get(), mapTransform(*pose));
    frame->setName(mapName(connector->getName()));
    return frame;
}

}  // namespace KorvoZan
