#include "korvo-urdf-plugin/XmlNesting.h"

#include <algorithm>

namespace Korvo::Plugins::Urdf {

namespace {

constexpr auto none = std::string_view::npos;

bool startsAt(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.compare(at, prefix.size(), prefix) == 0;
}

// Just past `end`, searched from `from`; the text's end when it is missing.
std::size_t after(std::string_view text, std::size_t from, std::string_view end) {
    const std::size_t found = text.find(end, from);
    return found == none ? text.size() : found + end.size();
}

// The '>' that closes the markup opened at `at`, outside quoted values and,
// for a declaration ("<!DOCTYPE ..."), outside its bracketed part; none when
// it is missing.
std::size_t closingBracket(std::string_view text, std::size_t at) {
    const bool declaration = startsAt(text, at, "<!");
    char quote = 0;
    int brackets = 0;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[' && declaration) {
            ++brackets;
        } else if (c == ']' && brackets > 0) {
            --brackets;
        } else if (c == '>' && brackets == 0) {
            return i;
        }
    }
    return none;
}

}  // namespace

std::size_t XmlNesting::deepest(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    for (std::size_t at = text.find('<'); at != none && deepest <= limit; at = text.find('<', at)) {
        if (startsAt(text, at, "<!--")) {
            at = after(text, at + 4, "-->");
            continue;
        }
        if (startsAt(text, at, "<![CDATA[")) {
            at = after(text, at + 9, "]]>");
            continue;
        }
        if (startsAt(text, at, "<?")) {
            at = after(text, at + 2, "?>");
            continue;
        }
        const std::size_t close = closingBracket(text, at);
        if (close == none) {
            break;
        }
        if (startsAt(text, at, "</")) {
            depth -= depth > 0 ? 1 : 0;
        } else if (!startsAt(text, at, "<!") && text[close - 1] != '/') {
            deepest = std::max(deepest, ++depth);
        }
        at = close + 1;
    }
    return deepest;
}

}  // namespace Korvo::Plugins::Urdf
