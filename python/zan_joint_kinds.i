// The engine module's joint classes, one for each row of the joint-kind
// table (zan/JointKinds.def), under the row's Python name and derived from
// the engine base of its free axes. A row's slack joint has no class of its
// own; as it derives from two classes, which the type lookup does not
// follow, a script sees it as a Constraint.

%{
#include "zan/JointKindClasses.h"
%}

%define KORVO_JOINT_BASE_0 Constraint %enddef
%define KORVO_JOINT_BASE_1 Constraint1DOF %enddef
%define KORVO_JOINT_BASE_2 Constraint2DOF %enddef

%define KORVO_JOINT_KIND(Mate, ConstantSlack, Dof, Joint, Key, SlackJoint, SlackKey, Map, MapSlack, Export, Python)
%rename(Python) Joint;
class Joint : public KORVO_JOINT_BASE_##Dof {
protected:
    ~Joint();
};
%enddef

%include "zan/JointKinds.def"
