#include "internal/OdeJointRows.h"

#include <cstddef>
#include <cstring>

// ODE's per-kind row functions, exported by its shared library under their
// C++ names. `self` is the joint handle: each kind derives from the joint
// base alone, which starts the object.
#define KORVO_ODE_ROWS(kind, info1, info2)                                                                     \
    void kind##Info1(void* self, void* info) asm(info1);                                                      \
    void kind##Info2(void* self, double fps, double erp, int rowskip, double* j1, double* j2, int pairskip,  \
                     double* rhsCfm, double* loHi, int* findex) asm(info2);
extern "C++" {
KORVO_ODE_ROWS(odeHinge, "_ZN12dxJointHinge8getInfo1EPN7dxJoint5Info1E", "_ZN12dxJointHinge8getInfo2EddiPdS0_iS0_S0_Pi")
KORVO_ODE_ROWS(odeSlider, "_ZN13dxJointSlider8getInfo1EPN7dxJoint5Info1E",
               "_ZN13dxJointSlider8getInfo2EddiPdS0_iS0_S0_Pi")
KORVO_ODE_ROWS(odeFixed, "_ZN12dxJointFixed8getInfo1EPN7dxJoint5Info1E", "_ZN12dxJointFixed8getInfo2EddiPdS0_iS0_S0_Pi")
KORVO_ODE_ROWS(odeBall, "_ZN11dxJointBall8getInfo1EPN7dxJoint5Info1E", "_ZN11dxJointBall8getInfo2EddiPdS0_iS0_S0_Pi")
KORVO_ODE_ROWS(odeAMotor, "_ZN13dxJointAMotor8getInfo1EPN7dxJoint5Info1E",
               "_ZN13dxJointAMotor8getInfo2EddiPdS0_iS0_S0_Pi")
KORVO_ODE_ROWS(odeLMotor, "_ZN13dxJointLMotor8getInfo1EPN7dxJoint5Info1E",
               "_ZN13dxJointLMotor8getInfo2EddiPdS0_iS0_S0_Pi")
}
#undef KORVO_ODE_ROWS

namespace zan::Internal {

namespace {

using Info1Function = void (*)(void*, void*);
using Info2Function = void (*)(void*, double, double, int, double*, double*, int, double*, double*, int*);

struct Kind {
    Info1Function info1;
    Info2Function info2;
};

bool kindOf(dJointID joint, Kind& kind) {
    switch (dJointGetType(joint)) {
    case dJointTypeHinge: kind = {odeHingeInfo1, odeHingeInfo2}; return true;
    case dJointTypeSlider: kind = {odeSliderInfo1, odeSliderInfo2}; return true;
    case dJointTypeFixed: kind = {odeFixedInfo1, odeFixedInfo2}; return true;
    case dJointTypeBall: kind = {odeBallInfo1, odeBallInfo2}; return true;
    case dJointTypeAMotor: kind = {odeAMotorInfo1, odeAMotorInfo2}; return true;
    case dJointTypeLMotor: kind = {odeLMotorInfo1, odeLMotorInfo2}; return true;
    default: return false;
    }
}

// ODE's joint info (the row count and the unbounded ones) as two bytes, the
// layout of the library this was written for; a probe hinge (five
// unbounded rows) tells whether the library agrees.
bool probe() {
    ensureOde();
    dWorldID world = dWorldCreate();
    dBodyID a = dBodyCreate(world);
    dBodyID b = dBodyCreate(world);
    dJointID hinge = dJointCreateHinge(world, nullptr);
    dJointAttach(hinge, a, b);
    unsigned char info[16];
    std::memset(info, 0xee, sizeof info);
    odeHingeInfo1(hinge, info);
    const bool bytes = info[0] == 5 && info[1] == 5 && info[2] == 0xee;
    dWorldDestroy(world);
    return bytes;
}

} // namespace

bool OdeJointRows::available() {
    static const bool agrees = probe();
    return agrees;
}

bool OdeJointRows::supports(dJointID joint) {
    Kind kind;
    return kindOf(joint, kind);
}

void OdeJointRows::bodiesOf(dJointID joint, dBodyID bodies[2]) {
    // ODE keeps a joint attached to the world by its second body only as
    // the other way round.
    bodies[0] = dJointGetBody(joint, 0);
    bodies[1] = dJointGetBody(joint, 1);
    if (!bodies[0]) std::swap(bodies[0], bodies[1]);
}

// ODE's joints write their rows through strides, so they write them
// straight into the rows, each Jacobian, the right-hand side with the CFM
// and the bounds lying where a stride of one row reaches them.
static_assert(sizeof(OdeJointRows::Row) % sizeof(dReal) == 0, "rows are a whole number of reals");
static_assert(offsetof(OdeJointRows::Row, cfm) == offsetof(OdeJointRows::Row, rhs) + sizeof(dReal),
              "the CFM follows the right-hand side");
static_assert(offsetof(OdeJointRows::Row, hi) == offsetof(OdeJointRows::Row, lo) + sizeof(dReal),
              "the upper bound follows the lower one");

int OdeJointRows::read(dJointID joint, dWorldID world, dReal h, Row* rows) {
    Kind kind;
    if (!kindOf(joint, kind)) return -1;
    unsigned char info[16] = {};
    kind.info1(joint, info);
    const int m = info[0];
    if (m > MAX_ROWS) return -1;
    if (m == 0) return 0;
    int findex[MAX_ROWS];
    const dReal cfm = dWorldGetCFM(world);
    for (int i = 0; i < m; ++i) {
        Row& row = rows[i];
        for (int c = 0; c < 6; ++c) row.j1[c] = row.j2[c] = 0;
        row.rhs = 0;
        row.cfm = cfm;
        row.lo = -dInfinity;
        row.hi = dInfinity;
        findex[i] = -1;
    }
    const dReal fps = 1 / h;
    constexpr int stride = int(sizeof(Row) / sizeof(dReal));
    kind.info2(joint, fps, dWorldGetERP(world), stride, rows[0].j1, rows[0].j2, stride, &rows[0].rhs, &rows[0].lo,
               findex);
    for (int i = 0; i < m; ++i) {
        Row& row = rows[i];
        // ODE's step scales both by the step's rate after the joint has
        // written them.
        row.rhs *= fps;
        row.cfm *= fps;
        row.findex = findex[i];
    }
    return m;
}

} // namespace zan::Internal
