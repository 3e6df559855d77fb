#pragma once
// The contact joints that the collision detection of one step made, each
// marked by its joint data pointing at this list: whoever walks a body's
// joints (the island split) tells them from the others by the mark and
// takes them from here, once each, instead of once from each body's list.
// The joints made in a row between the same two bodies are kept as one
// touch as well, so that the split looks their bodies up once per pair of
// geometries, not once per point.

#include "internal/Ode.h"

#include <vector>

namespace zan::Internal {

class ContactJoints {
public:
    ContactJoints() = default;
    ContactJoints(const ContactJoints&) = delete;
    ContactJoints& operator=(const ContactJoints&) = delete;

    // Contacts between bodies, as attached (null for the world), and how
    // many.
    struct Touch {
        dBodyID first;
        dBodyID second;
        int contacts;
    };

    // A joint attached to `first` and `second`.
    void add(dJointID joint, dBodyID first, dBodyID second) {
        dJointSetData(joint, this);
        joints_.push_back(joint);
        if (touches_.empty() || touches_.back().first != first || touches_.back().second != second)
            touches_.push_back({first, second, 0});
        ++touches_.back().contacts;
    }
    bool holds(dJointID joint) const { return dJointGetData(joint) == this; }
    const std::vector<dJointID>& joints() const { return joints_; }
    const std::vector<Touch>& touches() const { return touches_; }
    // Before the joints themselves go.
    void clear() {
        joints_.clear();
        touches_.clear();
    }

private:
    std::vector<dJointID> joints_;
    std::vector<Touch> touches_;
};

} // namespace zan::Internal
