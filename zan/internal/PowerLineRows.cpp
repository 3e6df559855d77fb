#include "internal/PowerLineRows.h"

namespace zan::Internal {

std::size_t PowerLineRows::add(std::vector<Term> terms, Real target, Real compliance, const RangeReal& forceRange) {
    // What no force can meet carries none: a target or compliance that is
    // not a number, an infinite compliance, an empty force range.
    bool carries = isFinite(target) && compliance >= 0 && isFinite(compliance) &&
                   forceRange.lower() <= forceRange.upper();
    if (!carries) {
        rows_.push_back(Row{std::move(terms), 0, 0, RangeReal(0, 0)});
        return rows_.size() - 1;
    }
    rows_.push_back(Row{std::move(terms), target, compliance, forceRange});
    return rows_.size() - 1;
}

void PowerLineRows::addForce(zanPowerLine::Unit* unit, Real force) {
    forces_.emplace_back(unit, force);
}

void PowerLineRows::drop(std::size_t row) {
    if (row < rows_.size()) rows_[row] = Row{{}, 0, 0, RangeReal(0, 0)};
}

void PowerLineRows::clear() {
    rows_.clear();
    forces_.clear();
    solved_.clear();
}

} // namespace zan::Internal
