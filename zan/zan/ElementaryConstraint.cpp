/*
 * Holds compliance, damping and force range per row. The public setters and getters pass a pointer
 * to the Row field to three small templates, and the row index is checked only there.
 */
#include "zan/ElementaryConstraint.h"

namespace zan {

// Each row starts from the default member values of Row, with the engine's default compliance and
// relaxation time.
ElementaryConstraint::ElementaryConstraint(const Name& name, std::size_t numRows, bool enabled)
    : name_(name), enabled_(enabled), rows_(numRows) {}

ElementaryConstraint::~ElementaryConstraint() = default;

template <typename Value>
void ElementaryConstraint::setRows(Value Row::*field, const Value& value) {
    for (Row& r : rows_) r.*field = value;
}

template <typename Value>
void ElementaryConstraint::setRow(Value Row::*field, const Value& value, std::size_t row) {
    if (row < rows_.size()) rows_[row].*field = value;
}

// Returns a copy, because callers pass a temporary as `otherwise` that a returned reference would
// outlive. With 2 rows, row 1 is read from rows_ and row 2 gives `otherwise`.
template <typename Value>
Value ElementaryConstraint::getRow(Value Row::*field, std::size_t row, const Value& otherwise) const {
    return row < rows_.size() ? rows_[row].*field : otherwise;
}

void ElementaryConstraint::setCompliance(Real compliance) {
    setRows(&Row::compliance, compliance);
}

void ElementaryConstraint::setCompliance(Real compliance, std::size_t row) {
    setRow(&Row::compliance, compliance, row);
}

Real ElementaryConstraint::getCompliance(std::size_t row) const {
    // Value is deduced from the field and from the fallback, so both must be Real; a plain 0 would
    // deduce int and not compile.
    return getRow(&Row::compliance, row, Real(0));
}

void ElementaryConstraint::setDamping(Real relaxationTime) {
    setRows(&Row::damping, relaxationTime);
}

void ElementaryConstraint::setDamping(Real relaxationTime, std::size_t row) {
    setRow(&Row::damping, relaxationTime, row);
}

Real ElementaryConstraint::getDamping(std::size_t row) const {
    return getRow(&Row::damping, row, Real(0));
}

void ElementaryConstraint::setForceRange(const RangeReal& range, std::size_t row) {
    setRow(&Row::forceRange, range, row);
}

RangeReal ElementaryConstraint::getForceRange(std::size_t row) const {
    return getRow(&Row::forceRange, row, RangeReal());
}

// The base class measures nothing; a derived controller that knows its force overrides this.
Real ElementaryConstraint::getCurrentForce(std::size_t) const {
    return 0;
}

} // namespace zan
