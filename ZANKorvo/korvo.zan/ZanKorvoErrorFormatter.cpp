#include "korvo.zan/ZanKorvoErrorFormatter.h"

#include <fmt/format.h>

#include <cstring>
#include <spdlog/spdlog.h>

#include "korvo.error/StringParameterError.h"
#include "korvo.zan/ZANKorvoError.h"

namespace KorvoZan {

namespace {

// The table's text of an engine-layer code; null for a code without one.
const char* engineText(unsigned long code) {
    switch (code) {
#define ZANKORVO_ERROR(Name, Code, Text) \
    case Code:                           \
        return Text;
#include "korvo.zan/ZANKorvoErrors.def"
#undef ZANKORVO_ERROR
    default:
        return nullptr;
    }
}

// Codes whose text holds the record's string parameter.
bool takesParameter(unsigned long code) {
    const char* text = engineText(code);
    return text && std::strstr(text, "{}");
}

}  // namespace

ZanKorvoErrorFormatter::~ZanKorvoErrorFormatter() = default;

std::string ZanKorvoErrorFormatter::visitError(const Korvo::Error& error) {
    const unsigned long code = error.getErrorCode();
    if (code == ZANKorvoError::PathNotAbsolute) {
        // The mapping raises this code with its path; a plain record has none.
        SPDLOG_WARN("ZANKorvoError::PathNotAbsolute is missing Class - please report this error to developers!");
        return formatMessage("Path is not absolute", error);
    }
    const char* text = engineText(code);
    if (code == ZANKorvoError::InvalidObjFile) {
        // Raised with the file by the mapping; a plain record says what it can.
        return formatMessage(std::string(text, std::strstr(text, " {}")), error);
    }
    if (!text || takesParameter(code)) {
        return ErrorFormatter::visitError(error);
    }
    return formatMessage(text, error);
}

std::string ZanKorvoErrorFormatter::visitStringParameterError(const Korvo::StringParameterError& error) {
    const unsigned long code = error.getErrorCode();
    const char* text = engineText(code);
    if (!text || !takesParameter(code)) {
        return ErrorFormatter::visitStringParameterError(error);
    }
    return formatMessage(fmt::format(fmt::runtime(text), error.getStringParameter()), error);
}

}  // namespace KorvoZan
