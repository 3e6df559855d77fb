/*
 * Ties a constraint side's frame to its body by parenting it there, making a frame when none is
 * given.
 */
#include "zan/Attachment.h"

#include "zan/RigidBody.h"

namespace zan {

Attachment::Attachment(RigidBody* body, Frame* frame) : frame_(frame ? frame : new Frame()), body_(body) {
    if (body) frame_->setParent(body->getFrame());
}

Attachment::~Attachment() = default;

RigidBody* Attachment::getRigidBody() const {
    return body_.get();
}

} // namespace zan
