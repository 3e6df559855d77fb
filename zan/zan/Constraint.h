#pragma once
// A joint between two rigid bodies (either may be null for the world), each
// attached by a frame placed in its body. The frames' z axes give the joint
// axis; the first body moves relative to the second. The joint's own rows
// are elementary constraints, each row on an axis of the second attachment
// (getRowAxes). In a simulation they are ODE's joint of the kind while every
// row has the engine's default compliance and damping and no free play (the
// world's regularisation), else ODE's pieces, each row with its own
// compliance, damping and slack (Internal::JointRows); a row whose force
// range is (0, 0) carries nothing. The controllers (motor, range, lock,
// friction, and those added as secondary constraints) act through ODE motors,
// stops and contact rows. Constraint rows are counted from 0 across the
// elementary constraints.

#include "zan/AttachmentPair.h"
#include "zan/BasicControllerConstraint.h"
#include "zan/ElementaryConstraint.h"
#include "zan/Frame.h"
#include "zan/Interaction.h"
#include "zan/OdeFwd.h"
#include "zan/Range.h"
#include "zan/Vector.h"
#include "zan/ref_ptr.h"

#include <memory>
#include <utility>
#include <vector>

struct dJointFeedback;

namespace zanSDK {
class Simulation;
}

namespace zan::Internal {
class JointRows;
}

namespace zan {

class RigidBody;

class Constraint : public Interaction {
public:
    // AUTOMATIC, the default, leaves the choice of solver to the engine.
    enum SolveType { AUTOMATIC = 0, DIRECT = 1, ITERATIVE = 4, DIRECT_AND_ITERATIVE = 5 };

    virtual void setEnable(bool enable) { enabled_ = enable; }
    virtual bool getEnable() const { return enabled_; }
    bool isEnabled() const { return getEnable(); }
    // The solver of the constraint's island of bodies: see
    // Internal::SolverIslands.
    void setSolveType(SolveType type) { solveType_ = type; }
    SolveType getSolveType() const { return solveType_; }
    // A joint holds its attachments as they lie when its ODE joint is made,
    // apart or not; one that joins its attachments pulls them together
    // instead, as a suction cup's collapsed joint pulls the cup in to its
    // collapsed mount. Such a joint is built of rows. False to start with.
    void setJoinsAttachments(bool joins) { joinsAttachments_ = joins; }
    bool getJoinsAttachments() const { return joinsAttachments_; }

    std::size_t getNumRows() const;
    // Without a row: every row of the constraint's own elementary constraints.
    void setCompliance(Real compliance);
    void setCompliance(Real compliance, std::size_t row);
    Real getCompliance(std::size_t row) const;
    void setDamping(Real relaxationTime);
    void setDamping(Real relaxationTime, std::size_t row);
    Real getDamping(std::size_t row) const;
    void setForceRange(const RangeReal& range);
    void setForceRange(const RangeReal& range, std::size_t row);
    RangeReal getForceRange(std::size_t row) const;

    std::size_t getNumElementaryConstraints() const { return elementary_.size(); }
    ElementaryConstraint* getElementaryConstraint(std::size_t index) const;
    ElementaryConstraint* getElementaryConstraintGivenName(const Name& name) const;

    // The controllers: the built-in ones first, then those added, in order.
    std::size_t getNumSecondaryConstraints() const { return secondary_.size(); }
    ElementaryConstraint* getSecondaryConstraint(std::size_t index) const;
    ElementaryConstraint* getSecondaryConstraintGivenName(const Name& name) const;
    // Names the controller; false for null or one already added.
    bool addSecondaryConstraint(const Name& name, ElementaryConstraint* controller);
    bool removeSecondaryConstraint(ElementaryConstraint* controller);

    AttachmentPair* getAttachmentPair() const { return pair_.get(); }
    Attachment* getAttachment(std::size_t index) const { return pair_->get(index); }
    RigidBody* getBodyAt(std::size_t index) const;
    zanSDK::Simulation* getSimulation() const { return simulation_; }
    // The force the own rows put on the first body (the world, for none) in
    // the last step, in world axes, from ODE's joint feedback; zero before
    // the constraint's ODE joint first took part in a step.
    Vec3 getLastForce() const;

    // Engine use, from the simulation. The ODE joint is made before the
    // collision detection of a step, so that joined bodies never touch.
    void attach(zanSDK::Simulation* simulation);
    void detach();
    void ensureOdeJoint();
    // `jointMayHaveChanged`: whether anything since the last ensureOdeJoint
    // could have changed the joint's bodies or rows.
    void prepareStep(Real h, bool jointMayHaveChanged = true);
    void finishStep(Real h);

    // Where a row acts: about (rotational) or along an axis of the second
    // attachment, 0 x, 1 y, 2 z.
    struct RowAxis {
        bool rotational;
        int axis;
    };
    // One per own row, in row order; none for a constraint without ODE rows.
    virtual const std::vector<RowAxis>& getRowAxes() const;
    // The free play of a row: a distance or an angle either way.
    virtual Real getRowSlack(const RowAxis&) const { return 0; }
    // Whether it is a lock joint, asked at every step without a cast.
    virtual bool isLockJoint() const { return false; }

protected:
    Constraint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2);
    ~Constraint() override;

    void addElementaryConstraint(ElementaryConstraint* constraint);
    void addBuiltInController(BasicControllerConstraint* controller, int dof);

    // The kind's ODE joint between ODE's bodies, placed by the attachments'
    // world transforms.
    virtual dxJoint* createOdeJoint(dxWorld* world, dxBody* body1, dxBody* body2, const AffineMatrix4x4& first,
                                    const AffineMatrix4x4& second) = 0;
    // Whether the kind's ODE joint holds the own rows as they are set.
    virtual bool rowsAreNative() const;
    virtual void applyRowRegularization(dxJoint*, Real /*h*/) {}

private:
    struct Controller {
        ElementaryConstraintRef constraint;
        // The same object when it is a controller the engine drives.
        BasicControllerConstraint* basic;
        int dof;
    };

    // The elementary constraint that holds a joint row, and the row within
    // it; null past the last row.
    ElementaryConstraint* rowOwner(std::size_t row, std::size_t& rowInConstraint) const;
    // One row's value through its elementary constraint; past the last row
    // the setter does nothing and the getter gives `otherwise`.
    template <typename Arg, typename Value>
    void setRow(void (ElementaryConstraint::*set)(Arg, std::size_t), const Value& value, std::size_t row);
    template <typename Value>
    Value getRow(Value (ElementaryConstraint::*get)(std::size_t) const, std::size_t row,
                 const Value& otherwise) const;
    bool bodiesReady() const;
    // ODE cannot join a body to itself: such a constraint is logged when it
    // joins a simulation and makes no ODE joint.
    bool joinsBodyToItself() const;
    void releaseOde();
    bool rowsCarryForce() const;
    bool rowCarriesForce(std::size_t row) const;
    void applyOwnRows(Real h);
    Internal::DofContext contextFor(Angle* angle, Real h);

    AttachmentPairRef pair_;
    bool enabled_ = true;
    SolveType solveType_ = AUTOMATIC;
    Vector<ElementaryConstraintRef> elementary_;
    Vector<Controller> secondary_;
    bool placeWorldSide_[2] = {false, false};
    bool joinsAttachments_ = false;

    zanSDK::Simulation* simulation_ = nullptr;
    dxJoint* joint_ = nullptr;
    dxBody* odeBodies_[2] = {nullptr, nullptr};
    Real sign_ = 1;
    std::unique_ptr<dJointFeedback> feedback_;
    // The own rows from ODE's pieces, where ODE's joint cannot take them.
    std::unique_ptr<Internal::JointRows> pieces_;
    // The force the own rows carried in the last step.
    Real carriedForce_ = 0;
};

using ConstraintRef = ref_ptr<Constraint>;

} // namespace zan
