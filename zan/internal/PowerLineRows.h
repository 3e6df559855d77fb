#pragma once
// The equations of one power-line step over the units' rates v:
//   sum(coefficient * v) = target - compliance * force,
// each with the range its force must stay in, and the forces that act on
// the units besides. A row's force acts on each of its units times that
// unit's coefficient.

#include "zan/Math.h"
#include "zan/Range.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace zanPowerLine {
class Unit;
}

namespace zan::Internal {

class PowerLineRows {
public:
    using Term = std::pair<zanPowerLine::Unit*, Real>;

    struct Row {
        std::vector<Term> terms;
        Real target;
        Real compliance;
        RangeReal forceRange;
    };

    // The row's index, by which its force is read back.
    std::size_t add(std::vector<Term> terms, Real target, Real compliance, const RangeReal& forceRange = RangeReal());
    void addForce(zanPowerLine::Unit* unit, Real force);
    // Takes a row out of the step; its force stays 0.
    void drop(std::size_t row);

    const std::vector<Row>& getRows() const { return rows_; }
    const std::vector<std::pair<zanPowerLine::Unit*, Real>>& getForces() const { return forces_; }
    std::size_t size() const { return rows_.size(); }

    // The solved force of a row; 0 before solving.
    Real getForce(std::size_t row) const { return row < solved_.size() ? solved_[row] : 0; }
    void setSolved(std::vector<Real> forces) { solved_ = std::move(forces); }
    void clear();

private:
    std::vector<Row> rows_;
    std::vector<std::pair<zanPowerLine::Unit*, Real>> forces_;
    std::vector<Real> solved_;
};

} // namespace zan::Internal
