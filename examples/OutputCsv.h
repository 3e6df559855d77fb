#pragma once
// The output signals of a run as CSV: a header row, then one row per
// sample. The first column is the time t in seconds, then one column per
// number of each output: a real value under the output's name, a vector as
// name.x, name.y and name.z, a rotation (roll, pitch, yaw) as name.roll,
// name.pitch and name.yaw. A header cell names the unit in brackets where
// the value's kind has one ("yaw_angle [rad]"). Numbers are written in the
// C locale with 17 significant digits, so they read back as the same
// doubles.

#include <ostream>
#include <string>
#include <vector>

#include "OutputValue.h"

namespace KorvoExamples {

class OutputCsv {
public:
    explicit OutputCsv(std::ostream& out) : out_(out) {}

    // One row; the first also writes the header. A sample whose outputs
    // differ in number from the first throws.
    void write(double time, const std::vector<OutputValue>& values);

private:
    void writeHeader(const std::vector<OutputValue>& values);

    std::ostream& out_;
    bool headerWritten_ = false;
    size_t columns_ = 0;
};

}  // namespace KorvoExamples
