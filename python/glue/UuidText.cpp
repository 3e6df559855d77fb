#include "python/glue/UuidText.h"

#include <cctype>

#include "python/glue/Refusal.h"

namespace KorvoGlue {

zan::Uuid UuidText::parse(const std::string& text) {
    const zan::Uuid parsed(text);
    // The text is a UUID when the engine writes it back as it was given.
    std::string lower = text;
    for (char& c : lower) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (parsed.str() != lower) {
        throw Refusal(Refusal::Kind::Value, "Uuid: '" + text + "' is not a UUID of 8-4-4-4-12 hexadecimal digits");
    }
    return parsed;
}

}  // namespace KorvoGlue
