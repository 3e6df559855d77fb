#pragma once
// Parts of an object that most objects of its class do without: held by
// pointer and made when first needed, read as empty while absent.

#include <memory>

namespace Korvo::Internal {

// The part `held` points to, made first when there is none.
template <typename Part>
Part& madeOnDemand(std::unique_ptr<Part>& held) {
    if (!held) {
        held = std::make_unique<Part>();
    }
    return *held;
}

// The field of the part, or an empty value of the field's type without one.
template <typename Part, typename Field>
const Field& fieldOrEmpty(const std::unique_ptr<Part>& held, Field Part::*field) {
    static const Field empty{};
    return held ? (*held).*field : empty;
}

}  // namespace Korvo::Internal
