#pragma once
// Constraint rows that act at a point between two ODE bodies along a
// direction of their own, with a regularisation of their own, made from ODE
// contact joints for one step: a one-sided row (a contact's normal row,
// without friction) for a stop, and bilateral rows (a contact's friction
// rows, unbounded, whose targets and slips are the rows' speeds and
// compliances, beside a normal row that never binds) for rows held both
// ways. The rows act on the relative velocity of the first body's point
// with respect to the second's.

#include "internal/Ode.h"

#include <array>

namespace zan::Internal {

class ContactRows {
public:
    // At most this many contacts a step: three stops and two bilateral pairs.
    static constexpr int CAPACITY = 5;

    ContactRows();
    ~ContactRows();
    ContactRows(const ContactRows&) = delete;
    ContactRows& operator=(const ContactRows&) = delete;

    // The bodies in ODE's order (the first never null) for the coming rows;
    // the rows of the last step go.
    void begin(dxWorld* world, dxBody* first, dxBody* second);
    void clear();
    // (v1 - v2) . normal >= speed at the point, softened by cfm.
    void addStop(const Vec3& point, const Vec3& normal, Real speed, Real cfm);
    // (v1 - v2) . direction = speed - cfm * force at the point, for one
    // direction, or for two perpendicular ones.
    struct Bilateral {
        Vec3 direction;
        Real speed;
        Real cfm;
    };
    void addBilateral(const Vec3& point, const Bilateral& first);
    void addBilateral(const Vec3& point, const Bilateral& first, const Bilateral& second);

    // The force on the first body from the rows of the last step.
    Vec3 force() const;
    bool empty() const { return used_ == 0; }

private:
    void attach(const dContact& contact, int rows);

    dJointGroupID group_;
    dxWorld* world_ = nullptr;
    dxBody* bodies_[2] = {nullptr, nullptr};
    std::array<dJointFeedback, CAPACITY> feedback_{};
    int used_ = 0;
};

// The rows an ODE contact made by ContactRows adds to its island, or 0 for
// a contact of the collision detection.
int contactRowsOf(dJointID joint);

} // namespace zan::Internal
