#pragma once
// Note texts that the parser and the analysis both write.

#include <string>

namespace Korvo::NoteTexts {

// A header or declaration whose colon is missing, so that the lines
// indented under it stand on their own.
inline std::string forgottenColon(unsigned long line) {
    return "did you forget ':' at the end of line " + std::to_string(line) + "?";
}

// A number written with a decimal comma, which reads as a number followed by
// a comma.
inline std::string decimalComma(const std::string& meant) {
    return "did you mean " + meant + "? A number takes a decimal point, not a comma";
}

}  // namespace Korvo::NoteTexts
