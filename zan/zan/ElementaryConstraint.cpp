#include "zan/ElementaryConstraint.h"

namespace zan {

ElementaryConstraint::ElementaryConstraint(const Name& name, std::size_t numRows, bool enabled)
    : name_(name), enabled_(enabled), rows_(numRows) {}

ElementaryConstraint::~ElementaryConstraint() = default;

void ElementaryConstraint::setCompliance(Real compliance) {
    for (Row& r : rows_) r.compliance = compliance;
}

void ElementaryConstraint::setCompliance(Real compliance, std::size_t row) {
    if (row < rows_.size()) rows_[row].compliance = compliance;
}

Real ElementaryConstraint::getCompliance(std::size_t row) const {
    return row < rows_.size() ? rows_[row].compliance : 0;
}

void ElementaryConstraint::setDamping(Real relaxationTime) {
    for (Row& r : rows_) r.damping = relaxationTime;
}

void ElementaryConstraint::setDamping(Real relaxationTime, std::size_t row) {
    if (row < rows_.size()) rows_[row].damping = relaxationTime;
}

Real ElementaryConstraint::getDamping(std::size_t row) const {
    return row < rows_.size() ? rows_[row].damping : 0;
}

void ElementaryConstraint::setForceRange(const RangeReal& range, std::size_t row) {
    if (row < rows_.size()) rows_[row].forceRange = range;
}

RangeReal ElementaryConstraint::getForceRange(std::size_t row) const {
    return row < rows_.size() ? rows_[row].forceRange : RangeReal();
}

Real ElementaryConstraint::getCurrentForce(std::size_t) const {
    return 0;
}

} // namespace zan
