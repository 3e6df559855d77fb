#pragma once
// What one output signal measured after a step, as the example programs
// print it: the output's name below the model, the kind of value (the name
// of its class, such as "AngleValue"), and its numbers: one for a real
// value, three for a vector or a rotation's roll, pitch and yaw.

#include <string>
#include <vector>

namespace KorvoExamples {

struct OutputValue {
    std::string name;
    std::string kind;
    std::vector<double> numbers;
};

// The output signals in the queue that carry a value, in queue order, with
// the model's own name and its dot cut off their names.
std::vector<OutputValue> measuredOutputs(const std::string& model);

}  // namespace KorvoExamples
