#include "internal/ContactRows.h"

namespace zan::Internal {

namespace {

// A normal row that asks for no less than this separating speed never binds:
// no body moves this fast towards another (MaxSpeed).
constexpr Real NEVER = -2 * MaxSpeed;

// The joint data of a contact made here points at its row count.
const int ROW_COUNTS[] = {1, 2, 3};

dContact contactAt(const Vec3& point, const Vec3& normal) {
    dContact contact{};
    toOde(point, contact.geom.pos);
    toOde(normal, contact.geom.normal);
    return contact;
}

} // namespace

int contactRowsOf(dJointID joint) {
    const void* data = dJointGetData(joint);
    for (const int& rows : ROW_COUNTS)
        if (data == &rows) return rows;
    return 0;
}

ContactRows::ContactRows() : group_(dJointGroupCreate(0)) {}

ContactRows::~ContactRows() {
    dJointGroupDestroy(group_);
}

void ContactRows::begin(dxWorld* world, dxBody* first, dxBody* second) {
    clear();
    world_ = world;
    bodies_[0] = first;
    bodies_[1] = second;
}

void ContactRows::clear() {
    dJointGroupEmpty(group_);
    used_ = 0;
}

void ContactRows::attach(const dContact& contact, int rows) {
    if (used_ >= CAPACITY) return;
    dJointID joint = dJointCreateContact(world_, group_, &contact);
    dJointAttach(joint, bodies_[0], bodies_[1]);
    dJointSetData(joint, const_cast<int*>(&ROW_COUNTS[rows - 1]));
    feedback_[std::size_t(used_)] = dJointFeedback{};
    dJointSetFeedback(joint, &feedback_[std::size_t(used_)]);
    ++used_;
}

void ContactRows::addStop(const Vec3& point, const Vec3& normal, Real speed, Real cfm) {
    dContact c = contactAt(point, normal);
    c.surface.mode = dContactSoftCFM | dContactMotionN;
    c.surface.soft_cfm = cfm;
    c.surface.motionN = speed;
    attach(c, 1);
}

void ContactRows::addBilateral(const Vec3& point, const Bilateral& first) {
    // The normal lies across the direction; only the first friction row.
    Vec3 normal = first.direction ^ (std::abs(first.direction[0]) < 0.6 ? Vec3::X_AXIS() : Vec3::Y_AXIS());
    normal.normalize();
    dContact c = contactAt(point, normal);
    c.surface.mode = dContactMotionN | dContactFDir1 | dContactMu2 | dContactMotion1 | dContactSlip1;
    c.surface.motionN = NEVER;
    c.surface.mu = dInfinity;
    c.surface.mu2 = 0;
    toOde(first.direction, c.fdir1);
    c.surface.motion1 = first.speed;
    c.surface.slip1 = first.cfm;
    attach(c, 2);
}

void ContactRows::addBilateral(const Vec3& point, const Bilateral& first, const Bilateral& second) {
    // ODE's second friction direction is the normal times the first.
    Vec3 normal = first.direction ^ second.direction;
    normal.normalize();
    dContact c = contactAt(point, normal);
    c.surface.mode = dContactMotionN | dContactFDir1 | dContactMotion1 | dContactMotion2 | dContactSlip1 |
                     dContactSlip2;
    c.surface.motionN = NEVER;
    c.surface.mu = dInfinity;
    toOde(first.direction, c.fdir1);
    c.surface.motion1 = first.speed;
    c.surface.slip1 = first.cfm;
    c.surface.motion2 = second.speed;
    c.surface.slip2 = second.cfm;
    attach(c, 3);
}

Vec3 ContactRows::force() const {
    Vec3 sum;
    for (int i = 0; i < used_; ++i) sum += toVec3(feedback_[std::size_t(i)].f1);
    return sum;
}

} // namespace zan::Internal
