#pragma once
// The engine classes of every row of JointKinds.def, for the code that
// reads the table: a new kind adds its two headers here.

#include "zan/CylindricalJoint.h"
#include "zan/Hinge.h"
#include "zan/LockJoint.h"
#include "zan/Prismatic.h"
#include "zan/SlackCylindricalJoint.h"
#include "zan/SlackHingeJoint.h"
#include "zan/SlackLockJoint.h"
#include "zan/SlackPrismaticJoint.h"
