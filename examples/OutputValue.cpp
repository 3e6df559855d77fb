/*
 * Flattens the queued output signals into plain names, kinds and numbers that can be printed
 * without the signal types.
 */
#include "OutputValue.h"

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "korvo.zan/signals/Signals.h"

namespace KorvoExamples {

namespace {

// The output's name below the model: the model's own name and its dot cut off.
std::string outputName(const Korvo::Core::Object& output, const std::string& model) {
    const std::string name = output.getName();
    // The dot is part of the prefix: with model "M", "M.yaw" becomes "yaw" while "M2.yaw" stays
    // whole.
    return name.rfind(model + ".", 0) == 0 ? name.substr(model.size() + 1) : name;
}

// The class name without its namespaces.
std::string kindOf(const Korvo::Core::Object& value) {
    const std::string& type = value.getTypeList().back();
    const auto colons = type.rfind("::");
    return colons == std::string::npos ? type : type.substr(colons + 2);
}

}  // namespace

std::vector<OutputValue> measuredOutputs(const std::string& model) {
    std::vector<OutputValue> values;
    for (const auto& signal : KorvoZan::Signals::getOutputSignals()) {
        const auto* value = dynamic_cast<const Korvo::Physics::Signals::ValueOutputSignal*>(signal.get());
        // The cast gives null for a signal of another type, and the source and value are
        // dereferenced below, so all three are checked first.
        if (!value || !value->source() || !value->value()) {
            continue;
        }
        OutputValue measured{outputName(*value->source(), model), kindOf(*value->value()), {}};
        if (value->isReal()) {
            measured.numbers = {value->asReal()};
        } else {
            const auto v = value->asVec3();
            // The order x, y, z must match the suffixes that the CSV header gives these numbers.
            measured.numbers = {v->x(), v->y(), v->z()};
        }
        values.push_back(std::move(measured));
    }
    return values;
}

}  // namespace KorvoExamples
