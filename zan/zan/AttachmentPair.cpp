/*
 * Keeps a constraint's two sides and makes its angles, which hold a plain pointer to the pair and
 * need it alive to measure.
 */
#include "zan/AttachmentPair.h"

namespace zan {

AttachmentPair::AttachmentPair(Attachment* first, Attachment* second) : attachments_{first, second} {}

AttachmentPair::~AttachmentPair() = default;

Angle* AttachmentPair::addAngle(Angle::Type type) {
    angles_.push_back(new Angle(type, this));
    return angles_.back().get();
}

} // namespace zan
