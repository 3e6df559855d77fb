#pragma once
// What the joint-kind table (zan/JointKinds.def) says of a model mate for
// the mapping's templates: its free axes, by which its joint is recorded for
// the motors, ranges and springs of pass 5.

namespace Korvo::Physics3D::Interactions {
#define KORVO_JOINT_KIND(Mate, ConstantSlack, Dof, Joint, Key, SlackJoint, SlackKey, Map, MapSlack, Export, Python) \
    class Mate;
#include "zan/JointKinds.def"
#undef KORVO_JOINT_KIND
}  // namespace Korvo::Physics3D::Interactions

namespace KorvoZan::Internal {

template <typename Mate>
struct JointKindOf;

#define KORVO_JOINT_KIND(Mate, ConstantSlack, Dof, Joint, Key, SlackJoint, SlackKey, Map, MapSlack, Export, Python) \
    template <>                                                                                                     \
    struct JointKindOf<Korvo::Physics3D::Interactions::Mate> {                                                      \
        static constexpr int dof = Dof;                                                                             \
    };
#include "zan/JointKinds.def"
#undef KORVO_JOINT_KIND

}  // namespace KorvoZan::Internal
