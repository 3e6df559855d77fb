#pragma once
// The two attachments of a constraint and the angles of its free degrees of
// freedom, in degree-of-freedom order.

#include "zan/Angle.h"
#include "zan/Attachment.h"
#include "zan/Referenced.h"
#include "zan/Vector.h"
#include "zan/ref_ptr.h"

namespace zan {

class AttachmentPair : public Referenced {
public:
    AttachmentPair(Attachment* first, Attachment* second);

    Attachment* getAttachment1() const { return attachments_[0].get(); }
    Attachment* getAttachment2() const { return attachments_[1].get(); }
    Attachment* get(std::size_t index) const { return attachments_[index].get(); }
    const Vector<AngleRef>& getAngles() const { return angles_; }
    Angle* addAngle(Angle::Type type);

protected:
    ~AttachmentPair() override;

private:
    ref_ptr<Attachment> attachments_[2];
    Vector<AngleRef> angles_;
};

using AttachmentPairRef = ref_ptr<AttachmentPair>;

} // namespace zan
