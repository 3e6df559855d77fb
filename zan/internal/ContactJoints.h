#pragma once
// The contact joints that the collision detection of one step made, each
// marked by its joint data pointing at this list: whoever walks a body's
// joints (the island split) tells them from the others by the mark and
// takes them from here, once each, instead of once from each body's list.

#include "internal/Ode.h"

#include <vector>

namespace zan::Internal {

class ContactJoints {
public:
    ContactJoints() = default;
    ContactJoints(const ContactJoints&) = delete;
    ContactJoints& operator=(const ContactJoints&) = delete;

    void add(dJointID joint) {
        dJointSetData(joint, this);
        joints_.push_back(joint);
    }
    bool holds(dJointID joint) const { return dJointGetData(joint) == this; }
    const std::vector<dJointID>& joints() const { return joints_; }
    // Before the joints themselves go.
    void clear() { joints_.clear(); }

private:
    std::vector<dJointID> joints_;
};

} // namespace zan::Internal
