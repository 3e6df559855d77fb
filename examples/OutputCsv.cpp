/*
 * Turns samples of output values into CSV text on a stream. The first sample fixes the layout: its
 * names, kinds and numbers make the header, and the count of its numbers is kept as the measure
 * for later samples. Each row is put together in memory and checked against that count before it
 * reaches the stream, so a sample that does not fit leaves no partial row behind.
 */
#include "OutputCsv.h"

#include <stdexcept>

#include <fmt/format.h>

namespace KorvoExamples {

namespace {

// The units of the kinds of output value; a kind not listed has none.
struct KindUnit {
    const char* kind;
    const char* unit;
};
constexpr KindUnit kUnits[] = {
    {"AngleValue", "rad"},          {"AngularVelocity1DValue", "rad/s"}, {"DistanceValue", "m"},
    {"Velocity1DValue", "m/s"},     {"Force1DValue", "N"},               {"Torque1DValue", "N m"},
    {"Position3DValue", "m"},       {"RPYvalue", "rad"},                 {"Velocity3DValue", "m/s"},
    {"AngularVelocity3DValue", "rad/s"}, {"Acceleration3DValue", "m/s^2"},
    {"AngularAcceleration3DValue", "rad/s^2"}, {"Force3DValue", "N"}, {"Torque3DValue", "N m"},
};

std::string unitOf(const std::string& kind) {
    for (const KindUnit& entry : kUnits) {
        if (kind == entry.kind) {
            return entry.unit;
        }
    }
    return "";
}

// A cell as RFC 4180 writes it: quoted when it holds a comma, a quote or a
// line break.
std::string cell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside the text is doubled, so a"b,c becomes "a""b,c".
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

std::string headerCell(const std::string& name, const std::string& unit) {
    return cell(unit.empty() ? name : name + " [" + unit + "]");
}

// The suffixes of a value's numbers: none for a single number.
std::vector<std::string> components(const OutputValue& value) {
    // The list must be as long as value.numbers: writeHeader prints one cell per suffix but counts
    // the numbers.
    if (value.numbers.size() == 1) {
        return {""};
    }
    if (value.kind == "RPYvalue") {
        return {".roll", ".pitch", ".yaw"};
    }
    return {".x", ".y", ".z"};
}

}  // namespace

void OutputCsv::writeHeader(const std::vector<OutputValue>& values) {
    out_ << headerCell("t", "s");
    for (const OutputValue& value : values) {
        const std::string unit = unitOf(value.kind);
        for (const std::string& suffix : components(value)) {
            out_ << "," << headerCell(value.name + suffix, unit);
        }
        columns_ += value.numbers.size();
    }
    out_ << "\n";
    // A flag of its own is needed because a run without outputs has a header too, yet leaves
    // columns_ at 0.
    headerWritten_ = true;
}

void OutputCsv::write(double time, const std::vector<OutputValue>& values) {
    if (!headerWritten_) {
        writeHeader(values);
    }
    std::string row = fmt::format("{:.17g}", time);
    size_t columns = 0;
    for (const OutputValue& value : values) {
        for (double number : value.numbers) {
            row += fmt::format(",{:.17g}", number);
            ++columns;
        }
    }
    // The time is in neither count: one real value and one vector make 4. Only the totals are
    // compared, so the outputs must keep their order for the columns to keep their meaning.
    if (columns != columns_) {
        throw std::runtime_error(fmt::format("the model's outputs changed during the run: {} numbers at t = {} s, "
                                             "{} in the header",
                                             columns, time, columns_));
    }
    out_ << row << "\n";
}

}  // namespace KorvoExamples
