/*
 * Builds, drives and reads a constraint's ODE counterpart and maps row numbers onto its elementary
 * constraints. prepareStep comes before ODE's step: it builds or keeps the counterpart, sets its
 * rows and applies the controllers. finishStep comes after, to update the angles and read the
 * controllers' forces. The counterpart is either one native joint or, where the rows need it, a
 * set of pieces, so at most one of joint_ and pieces_ is set.
 */
#include "zan/Constraint.h"

#include "internal/DofContext.h"
#include "internal/JointRows.h"
#include "internal/Ode.h"
#include "zan/RefLists.h"
#include "zan/RigidBody.h"
#include "zanSDK/Simulation.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace zan {

namespace {

Internal::JointRows::Place placeOf(const AttachmentPair& pair, dxBody* const (&bodies)[2], Real sign) {
    return {pair.getAttachment1()->getWorldMatrix(), pair.getAttachment2()->getWorldMatrix(), {bodies[0], bodies[1]},
            sign};
}

} // namespace

// Both attachments exist even for a side without a body. A side with neither body nor frame is
// marked, for ensureOdeJoint to place once the bodies are ready.
Constraint::Constraint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : pair_(new AttachmentPair(new Attachment(body1, frame1), new Attachment(body2, frame2))),
      placeWorldSide_{!body1 && !frame1, !body2 && !frame2} {}

Constraint::~Constraint() {
    releaseOde();
}

std::size_t Constraint::getNumRows() const {
    std::size_t rows = 0;
    for (const ElementaryConstraintRef& e : elementary_) rows += e->getNumRows();
    return rows;
}

// Rows are numbered through the elementary constraints in order: with 3 and 2 rows, row 4 passes
// the first and is row 1 of the second. Past the last row the result is null and rowInConstraint
// is left unset.
ElementaryConstraint* Constraint::rowOwner(std::size_t row, std::size_t& rowInConstraint) const {
    for (const ElementaryConstraintRef& e : elementary_) {
        if (row < e->getNumRows()) {
            rowInConstraint = row;
            return e.get();
        }
        row -= e->getNumRows();
    }
    return nullptr;
}

// The parameter type picks the setter overload that takes a row. A row beyond the last is ignored.
template <typename Arg, typename Value>
void Constraint::setRow(void (ElementaryConstraint::*set)(Arg, std::size_t), const Value& value, std::size_t row) {
    std::size_t r;
    if (ElementaryConstraint* e = rowOwner(row, r)) (e->*set)(value, r);
}

template <typename Value>
Value Constraint::getRow(Value (ElementaryConstraint::*get)(std::size_t) const, std::size_t row,
                         const Value& otherwise) const {
    std::size_t r;
    ElementaryConstraint* e = rowOwner(row, r);
    return e ? (e->*get)(r) : otherwise;
}

void Constraint::setCompliance(Real compliance) {
    for (const ElementaryConstraintRef& e : elementary_) e->setCompliance(compliance);
}

void Constraint::setCompliance(Real compliance, std::size_t row) {
    setRow(&ElementaryConstraint::setCompliance, compliance, row);
}

Real Constraint::getCompliance(std::size_t row) const {
    return getRow(&ElementaryConstraint::getCompliance, row, Real(0));
}

void Constraint::setDamping(Real relaxationTime) {
    for (const ElementaryConstraintRef& e : elementary_) e->setDamping(relaxationTime);
}

void Constraint::setDamping(Real relaxationTime, std::size_t row) {
    setRow(&ElementaryConstraint::setDamping, relaxationTime, row);
}

Real Constraint::getDamping(std::size_t row) const {
    return getRow(&ElementaryConstraint::getDamping, row, Real(0));
}

void Constraint::setForceRange(const RangeReal& range) {
    for (std::size_t row = 0; row < getNumRows(); ++row) setForceRange(range, row);
}

void Constraint::setForceRange(const RangeReal& range, std::size_t row) {
    setRow(&ElementaryConstraint::setForceRange, range, row);
}

RangeReal Constraint::getForceRange(std::size_t row) const {
    return getRow(&ElementaryConstraint::getForceRange, row, RangeReal());
}

ElementaryConstraint* Constraint::getElementaryConstraint(std::size_t index) const {
    return index < elementary_.size() ? elementary_[index].get() : nullptr;
}

ElementaryConstraint* Constraint::getElementaryConstraintGivenName(const Name& name) const {
    return Internal::firstNamed(elementary_, name);
}

ElementaryConstraint* Constraint::getSecondaryConstraint(std::size_t index) const {
    return index < secondary_.size() ? secondary_[index].constraint.get() : nullptr;
}

ElementaryConstraint* Constraint::getSecondaryConstraintGivenName(const Name& name) const {
    for (const Controller& c : secondary_)
        if (c.constraint->getName() == name) return c.constraint.get();
    return nullptr;
}

// A null controller or one already listed is refused before its name is touched. The dof of -1 is
// what lets removeSecondaryConstraint find it; prepareStep passes over one that is not a
// BasicControllerConstraint.
bool Constraint::addSecondaryConstraint(const Name& name, ElementaryConstraint* controller) {
    if (!controller) return false;
    for (const Controller& c : secondary_)
        if (c.constraint == controller) return false;
    controller->setName(name);
    secondary_.push_back({controller, dynamic_cast<BasicControllerConstraint*>(controller), -1});
    return true;
}

bool Constraint::removeSecondaryConstraint(ElementaryConstraint* controller) {
    auto it = std::find_if(secondary_.begin(), secondary_.end(),
                           [controller](const Controller& c) { return c.constraint == controller && c.dof < 0; });
    if (it == secondary_.end()) return false;
    // Others may still hold the controller, so its joint must leave the world before the list lets
    // go of it.
    if (it->basic) it->basic->releaseOde();
    secondary_.erase(it);
    return true;
}

RigidBody* Constraint::getBodyAt(std::size_t index) const {
    return index < 2 ? pair_->get(index)->getRigidBody() : nullptr;
}

// A joint adds its rows as one or two elementary constraints, and each of
// its degrees of freedom four built-in controllers: room for them at the
// first, rather than growing by one, two and four, saves a model of many
// joints allocations in its mapping and in its freeing.
void Constraint::addElementaryConstraint(ElementaryConstraint* constraint) {
    if (elementary_.capacity() == 0) elementary_.reserve(2);
    elementary_.push_back(constraint);
}

void Constraint::addBuiltInController(BasicControllerConstraint* controller, int dof) {
    if (secondary_.capacity() == 0) secondary_.reserve(4);
    secondary_.push_back({controller, controller, dof});
}

// Only records the simulation; the ODE joint is built later, from prepareStep. A constraint from a
// body to itself is logged here, and bodiesReady keeps it from getting a joint.
void Constraint::attach(zanSDK::Simulation* simulation) {
    releaseOde();
    simulation_ = simulation;
    if (joinsBodyToItself())
        SPDLOG_ERROR("Constraint {} joins rigid body {} to itself and acts on nothing", getName().str(),
                     getBodyAt(0)->getName().str());
}

bool Constraint::joinsBodyToItself() const {
    return getBodyAt(0) && getBodyAt(0) == getBodyAt(1);
}

void Constraint::detach() {
    releaseOde();
    simulation_ = nullptr;
}

// The joint goes before feedback_, which ODE writes through a plain pointer. placeWorldSide_ is
// left alone, so a world side already placed keeps its place when the joint is rebuilt.
void Constraint::releaseOde() {
    for (const Controller& c : secondary_)
        if (c.basic) c.basic->releaseOde();
    if (joint_) dJointDestroy(joint_);
    joint_ = nullptr;
    pieces_.reset();
    odeBodies_[0] = odeBodies_[1] = nullptr;
    feedback_.reset();
    carriedForce_ = 0;
}

const std::vector<Constraint::RowAxis>& Constraint::getRowAxes() const {
    static const std::vector<RowAxis> none;
    return none;
}

bool Constraint::rowsAreNative() const {
    const std::vector<RowAxis>& axes = getRowAxes();
    if (axes.empty()) return true;
    // One pass: native when every row of the axes keeps the defaults and,
    // if any row at all carries force, every row of the axes does.
    bool carries = false;
    // One idle row out of five needs the pieces, which are given only the rows that carry force.
    // Five idle rows stay native, as prepareStep then disables the whole joint.
    bool axisRowIdle = false;
    std::size_t row = 0;
    for (const ElementaryConstraintRef& e : elementary_) {
        for (std::size_t r = 0; r < e->getNumRows(); ++r, ++row) {
            const bool carrying = e->getForceRange(r) != RangeReal(0, 0);
            carries |= carrying;
            if (row >= axes.size()) continue;
            if (e->getCompliance(r) != DynamicsSystem::DEFAULT_COMPLIANCE ||
                e->getDamping(r) != DynamicsSystem::DEFAULT_RELAXATION_TIME || getRowSlack(axes[row]) > 0)
                return false;
            axisRowIdle |= !carrying;
        }
    }
    return !(carries && axisRowIdle);
}

// A side without a body is the world and needs nothing, but at least one body must be there:
// ensureOdeJoint relies on it when it falls back to b2.
bool Constraint::bodiesReady() const {
    // ODE cannot join a body to itself.
    if (joinsBodyToItself()) return false;
    bool any = false;
    for (std::size_t i = 0; i < 2; ++i) {
        RigidBody* b = getBodyAt(i);
        if (!b) continue;
        if (b->getSimulation() != simulation_ || !b->getOdeBody()) return false;
        any = true;
    }
    return any;
}

void Constraint::ensureOdeJoint() {
    if (!bodiesReady()) {
        releaseOde();
        return;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        if (!placeWorldSide_[i]) continue;
        // A world side given no frame starts where the other side is.
        pair_->get(i)->getFrame()->setMatrix(pair_->get(1 - i)->getWorldMatrix());
        // Done once, so that the world side stays put while the body moves.
        placeWorldSide_[i] = false;
    }
    RigidBody* b1 = getBodyAt(0);
    RigidBody* b2 = getBodyAt(1);
    dxBody* first = b1 ? b1->getOdeBody() : b2->getOdeBody();
    dxBody* second = b1 && b2 ? b2->getOdeBody() : nullptr;
    if (Internal::holdsNothing(first, second)) {
        releaseOde();
        return;
    }
    // What still fits is kept, with its feedback, from step to step. Other bodies, or row settings
    // that call for the other kind, lead to a rebuild.
    const bool native = rowsAreNative() && !joinsAttachments_;
    if (native ? Internal::attachedTo(joint_, first, second) : pieces_ && pieces_->joins(first, second)) return;
    releaseOde();
    // With a body on the second side only, ODE's first body is the constraint's second, so forces
    // and directions change sign on the way in and out.
    sign_ = b1 ? 1 : -1;
    odeBodies_[0] = first;
    odeBodies_[1] = second;
    dxWorld* world = simulation_->getDynamicsSystem()->getWorld();
    if (native) {
        // Given in ODE's order, the first body's side first: with only a second body, a is
        // attachment 2's matrix.
        AffineMatrix4x4 a = pair_->get(b1 ? 0 : 1)->getWorldMatrix();
        AffineMatrix4x4 b = pair_->get(b1 ? 1 : 0)->getWorldMatrix();
        joint_ = createOdeJoint(world, first, second, a, b);
        feedback_ = std::make_unique<dJointFeedback>();
        dJointSetFeedback(joint_, feedback_.get());
    } else {
        pieces_ = std::make_unique<Internal::JointRows>();
        Internal::JointRows::Place place = placeOf(*pair_, odeBodies_, sign_);
        // The rows hold the first attachment where the second one is.
        if (joinsAttachments_) place.first = place.second;
        pieces_->attach(world, place);
    }
    for (const AngleRef& angle : pair_->getAngles()) angle->update();
}

// ODE reports f1 as the force on its own first body; sign_ refers it to the constraint's first
// side. With only a second body, a reported (0, 0, -5) becomes (0, 0, 5). Zero when nothing is
// built.
Vec3 Constraint::getLastForce() const {
    if (joint_) return Internal::toVec3(feedback_->f1) * sign_;
    if (pieces_) return pieces_->force() * sign_;
    return Vec3();
}

bool Constraint::rowCarriesForce(std::size_t row) const {
    return getForceRange(row) != RangeReal(0, 0);
}

bool Constraint::rowsCarryForce() const {
    for (const ElementaryConstraintRef& e : elementary_)
        for (std::size_t r = 0; r < e->getNumRows(); ++r)
            if (e->getForceRange(r) != RangeReal(0, 0)) return true;
    return false;
}

// Needs joint_ or pieces_ to be built, as the ODE bodies and sign_ are set there. The angle is
// updated without elapsed time so that its value matches the present pose.
Internal::DofContext Constraint::contextFor(Angle* angle, Real h) {
    Internal::DofContext c;
    c.world = simulation_->getDynamicsSystem()->getWorld();
    c.body1 = odeBodies_[0];
    c.body2 = odeBodies_[1];
    c.sign = sign_;
    c.rotational = angle->isRotational();
    c.axis = pair_->getAttachment2()->getWorldMatrix().get3x3().row(2);
    c.point = pair_->getAttachment1()->getWorldMatrix().getTranslate();
    angle->update();
    c.value = angle->getValue();
    c.rate = angle->getRate();
    c.h = h;
    c.jointForce = carriedForce_;
    return c;
}

// The rows that carry force, each with its axis, regularisation and slack,
// for ODE's pieces.
void Constraint::applyOwnRows(Real h) {
    // The index into the axes is also the constraint's row number, so the axes must follow the
    // order of the elementary constraints' rows.
    const std::vector<RowAxis>& axes = getRowAxes();
    std::vector<Internal::JointRows::Row> rows;
    for (std::size_t row = 0; row < axes.size(); ++row) {
        if (!rowCarriesForce(row)) continue;
        const Real slack = getRowSlack(axes[row]);
        rows.push_back({axes[row].rotational, axes[row].axis, getCompliance(row), getDamping(row),
                        slack > 0 ? slack : 0});
    }
    pieces_->apply(rows, placeOf(*pair_, odeBodies_, sign_), h);
}

// Pass true for jointMayHaveChanged whenever bodies or row settings may have changed: without it a
// joint is neither built nor exchanged between native and pieces.
void Constraint::prepareStep(Real h, bool jointMayHaveChanged) {
    if (jointMayHaveChanged) ensureOdeJoint();
    if (!joint_ && !pieces_) return;
    // Read before this step's rows are set, so it is the force of the last step. A native joint
    // built just now has zeroed feedback and gives 0.
    carriedForce_ = joint_ ? Internal::toVec3(feedback_->f1).length() : pieces_->force().length();
    const bool acts = enabled_ && rowsCarryForce();
    if (joint_) {
        if (acts)
            dJointEnable(joint_);
        else
            dJointDisable(joint_);
        applyRowRegularization(joint_, h);
    } else if (acts) {
        applyOwnRows(h);
    } else {
        pieces_->disable();
    }
    // Controllers run even when the rows carry no force, so an enabled constraint with all its
    // ranges at (0, 0) can still drive its motors.
    for (const Controller& c : secondary_) {
        if (!c.basic || !c.basic->getAngle()) continue;
        if (!enabled_ || !c.basic->getEnable()) {
            c.basic->suspendOde();
            continue;
        }
        c.basic->applyToOde(contextFor(c.basic->getAngle(), h));
    }
}

// The elapsed h lets an angle count whole turns. At 200 rad/s over 0.02 s it expects 4 rad; the
// wrapped measurement shows 4 - 2 pi, about -2.28, and the equivalent turn nearest to the expected
// one is 4.
void Constraint::finishStep(Real h) {
    // Also between bodies that nothing moves apart, whose joint ODE is spared.
    for (const AngleRef& angle : pair_->getAngles()) angle->update(h);
    if (!joint_ && !pieces_) return;
    for (const Controller& c : secondary_)
        if (c.basic) c.basic->readBack();
}

} // namespace zan
