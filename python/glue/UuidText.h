#pragma once

#include <string>

#include "zan/Uuid.h"

namespace KorvoGlue {

// A UUID from a script's text: the 8-4-4-4-12 hexadecimal form, in either
// case, and nothing else. The engine's own reading takes what it can of any
// text; a script is told instead (a Refusal of kind Value that names the
// text).
class UuidText {
public:
    static zan::Uuid parse(const std::string& text);
};

}  // namespace KorvoGlue
