#pragma once
// Test helper: a context's errors as the formatter prints them, one a line.

#include <string>

#include "korvo.core.api/KorvoContext.h"
#include "korvo.error/ErrorFormatter.h"

namespace KorvoTest {

inline std::string formatted(Korvo::Core::Api::KorvoContext& ctx) {
    Korvo::ErrorFormatter formatter;
    std::string text;
    for (const auto& error : ctx.getErrors()) {
        text += formatter.format(*error) + "\n";
    }
    return text;
}

} // namespace KorvoTest
