#include "korvo-urdf-plugin/XmlNesting.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace Korvo::Plugins::Urdf {

// Apart from the plugin's other helpers, which are compiled with these.
namespace Internal::XmlReading {
namespace {

constexpr std::size_t none = std::string_view::npos;

enum class Encoding { Unknown, Utf8, Legacy };

enum class Markup { None, Declaration, Comment, CData, Unknown, Element };

// The parser's character classes, through the same C functions it calls, so
// that they agree in every locale.
bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '\n' || c == '\r';
}

bool isNameStart(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalpha(byte) != 0 || c == '_';
}

bool isNameByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalnum(byte) != 0 || c == '_' || c == '-' || c == '.' || c == ':';
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the text begins with the prefix, letters in either case.
bool beginsAnyCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// The bytes a character takes that starts with this byte, in a UTF-8 text.
std::size_t utf8Length(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xC2 && byte <= 0xDF) {
        return 2;
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return 3;
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        return 4;
    }
    return 1;
}

// The parser's reading of a text, step by step as its recursive descent
// takes it, with the elements it is inside on a list of their own. A
// position is an offset into the text; `none` stands where the parser
// would have stopped, and past the end every byte reads as a NUL.
class Reader {
public:
    Reader(std::string_view text, std::size_t limit) : text(text), limit(limit) {}

    std::size_t run() {
        if (startsWith(0, "\xEF\xBB\xBF")) {
            encoding = Encoding::Utf8;
        }
        for (std::size_t p = skipSpace(0); at(p) != 0 && deepest <= limit; p = skipSpace(p)) {
            const Markup markup = identify(p);
            if (markup == Markup::None) {
                break;
            }
            if (markup == Markup::Element) {
                p = element(p);
            } else if (markup == Markup::Declaration) {
                std::string declared;
                p = declaration(p, &declared);
                chooseEncoding(declared);
            } else {
                p = leaf(markup, p);
            }
        }
        return deepest;
    }

private:
    char at(std::size_t p) const { return p < text.size() ? text[p] : '\0'; }

    bool startsWith(std::size_t p, std::string_view prefix) const {
        return p != none && p < text.size() && text.compare(p, prefix.size(), prefix) == 0;
    }

    bool startsWithAnyCase(std::size_t p, std::string_view prefix) const {
        return p != none && p < text.size() && beginsAnyCase(text.substr(p), prefix);
    }

    // Where `end` is, searched from `from` up to the next NUL; the NUL
    // when it is missing there.
    std::size_t find(std::size_t from, std::string_view end) {
        const std::size_t stop = nulFrom(from);
        const std::size_t found = text.find(end, from);
        return found < stop ? found : stop;
    }

    // The first NUL at or after p, the text's end standing for one. Searches
    // only go forward, so each stretch of the text is looked through once.
    std::size_t nulFrom(std::size_t p) {
        if (nextNul == none || nextNul < p) {
            nextNul = std::min(text.find('\0', p), text.size());
        }
        return nextNul;
    }

    // Nothing at the end; in a UTF-8 text the byte order marks are space too.
    std::size_t skipSpace(std::size_t p) const {
        if (at(p) == 0 || p == none) {
            return none;
        }
        while (at(p) != 0) {
            if (encoding == Encoding::Utf8 &&
                (startsWith(p, "\xEF\xBB\xBF") || startsWith(p, "\xEF\xBF\xBE") || startsWith(p, "\xEF\xBF\xBF"))) {
                p += 3;
            } else if (isSpace(at(p))) {
                ++p;
            } else {
                break;
            }
        }
        return p;
    }

    // The markup at p, as the parser tells it by its first bytes.
    Markup identify(std::size_t p) const {
        p = skipSpace(p);
        if (p == none || at(p) != '<') {
            return Markup::None;
        }
        if (startsWithAnyCase(p, "<?xml")) {
            return Markup::Declaration;
        }
        if (startsWith(p, "<!--")) {
            return Markup::Comment;
        }
        if (startsWith(p, "<![CDATA[")) {
            return Markup::CData;
        }
        if (startsWith(p, "<!")) {
            return Markup::Unknown;
        }
        return isNameStart(at(p + 1)) ? Markup::Element : Markup::Unknown;
    }

    // A declaration, a comment, CDATA or anything else that holds no element.
    std::size_t leaf(Markup markup, std::size_t p) {
        switch (markup) {
            case Markup::Declaration:
                return declaration(p, nullptr);
            case Markup::Comment: {
                const std::size_t end = find(p + 4, "-->");
                return at(end) == 0 ? end : end + 3;
            }
            case Markup::CData: {
                const std::size_t end = find(p + 9, "]]>");
                return at(end) == 0 || at(end + 3) == 0 ? none : end + 3;
            }
            default: {
                const std::size_t end = find(p + 1, ">");
                return at(end) == 0 ? end : end + 1;
            }
        }
    }

    // "<?xml", then "version", "encoding" and "standalone" attributes and
    // anything else up to a ">"; the encoding's value goes to `declared`.
    std::size_t declaration(std::size_t p, std::string* declared) {
        p += 5;
        while (at(p) != 0 && p != none) {
            if (at(p) == '>') {
                return p + 1;
            }
            p = skipSpace(p);
            const bool isEncoding = startsWithAnyCase(p, "encoding");
            if (startsWithAnyCase(p, "version") || isEncoding || startsWithAnyCase(p, "standalone")) {
                std::string value;
                p = attribute(p, &value);
                if (isEncoding && declared) {
                    *declared = std::move(value);
                }
            } else {
                while (p != none && at(p) != 0 && at(p) != '>' && !isSpace(at(p))) {
                    ++p;
                }
            }
        }
        return none;
    }

    // A declaration read while the encoding is unknown settles it.
    void chooseEncoding(std::string declared) {
        if (encoding != Encoding::Unknown) {
            return;
        }
        declared = declared.substr(0, declared.find('\0'));
        encoding = declared.empty() || beginsAnyCase(declared, "UTF-8") || beginsAnyCase(declared, "UTF8")
                       ? Encoding::Utf8
                       : Encoding::Legacy;
    }

    std::size_t name(std::size_t p) const {
        if (p == none || !isNameStart(at(p))) {
            return none;
        }
        while (isNameByte(at(p))) {
            ++p;
        }
        return p;
    }

    // name = "value", 'value' or a bare value; what the value reads as goes
    // to `value` when asked for.
    std::size_t attribute(std::size_t p, std::string* value) {
        p = name(skipSpace(p));
        p = skipSpace(p);
        if (at(p) != '=' || p == none) {
            return none;
        }
        p = skipSpace(p + 1);
        if (p == none || at(p) == 0) {
            return none;
        }
        const char quote = at(p);
        if (quote == '"' || quote == '\'') {
            ++p;
            while (p != none && at(p) != 0 && at(p) != quote) {
                p = character(p, value);
            }
            return p != none && at(p) != 0 && at(p + 1) != 0 ? p + 1 : none;
        }
        for (; at(p) != 0 && !isSpace(at(p)) && at(p) != '/' && at(p) != '>'; ++p) {
            if (at(p) == '"' || at(p) == '\'') {
                return none;
            }
            if (value) {
                *value += at(p);
            }
        }
        return p;
    }

    // One character of a text or value: an entity, a multi-byte character of
    // a UTF-8 text, or a byte.
    std::size_t character(std::size_t p, std::string* value) {
        const std::size_t length = encoding == Encoding::Utf8 ? utf8Length(at(p)) : 1;
        if (length > 1) {
            if (value) {
                value->append(text.substr(p, length));
            }
            return p + length;
        }
        if (at(p) == '&') {
            return entity(p, value);
        }
        if (value) {
            *value += at(p);
        }
        return p + 1;
    }

    // "&#digits;", "&#xdigits;", a named entity or a bare "&". A number's
    // digits are those after the last "#" or "x" before the first ";".
    std::size_t entity(std::size_t p, std::string* value) {
        if (at(p + 1) == '#' && at(p + 2) != 0) {
            const bool hex = at(p + 2) == 'x';
            if (hex && at(p + 3) == 0) {
                return none;
            }
            const std::size_t end = find(p + (hex ? 3 : 2), ";");
            if (at(end) == 0) {
                return none;
            }
            unsigned long code = 0;
            unsigned long scale = 1;
            for (std::size_t q = end - 1; at(q) != (hex ? 'x' : '#'); --q, scale *= hex ? 16 : 10) {
                const char c = at(q);
                if (hex ? !isHexDigit(c) : !(c >= '0' && c <= '9')) {
                    return none;
                }
                const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
                code += scale * static_cast<unsigned long>(digit);
            }
            if (value) {
                *value += static_cast<char>(code);
            }
            return end + 1;
        }
        static constexpr std::pair<std::string_view, char> named[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& [spelling, c] : named) {
            if (startsWith(p, spelling)) {
                if (value) {
                    *value += c;
                }
                return p + spelling.size();
            }
        }
        // A bare "&" is passed over, and stands for nothing.
        return p + 1;
    }

    // Text up to the next "<", which it leaves to be read next.
    std::size_t characters(std::size_t p) {
        p = skipSpace(p);
        while (p != none && at(p) != 0 && at(p) != '<') {
            p = isSpace(at(p)) ? p + 1 : character(p, nullptr);
        }
        return p != none && at(p) != 0 && at(p + 1) != 0 ? p : none;
    }

    // The start tag of the element at p, up to its ">" or "/>".
    std::size_t startTag(std::size_t p, bool& empty) {
        const std::size_t nameStart = skipSpace(p + 1);
        p = name(nameStart);
        if (p == none || at(p) == 0) {
            return none;
        }
        tagName = text.substr(nameStart, p - nameStart);
        for (;;) {
            p = skipSpace(p);
            if (p == none || at(p) == 0) {
                return none;
            }
            if (at(p) == '/') {
                empty = true;
                return at(p + 1) == '>' ? p + 2 : none;
            }
            if (at(p) == '>') {
                empty = false;
                return p + 1;
            }
            p = attribute(p, nullptr);
            if (p == none || at(p) == 0) {
                return none;
            }
        }
    }

    // "</name", space and ">" of the innermost open element.
    std::size_t endTag(std::size_t p) const {
        const std::string_view expected = open.back();
        if (!startsWith(p + 2, expected)) {
            return none;
        }
        p = skipSpace(p + 2 + expected.size());
        return at(p) == '>' && p != none ? p + 1 : none;
    }

    // The element at p and everything in it, however deep, from a list of
    // the open elements rather than by recursion.
    std::size_t element(std::size_t p) {
        for (;;) {
            deepest = std::max(deepest, open.size() + 1);
            if (deepest > limit) {
                return none;
            }
            bool empty = false;
            p = startTag(p, empty);
            if (p == none) {
                return none;
            }
            if (!empty) {
                open.push_back(tagName);
            } else if (open.empty()) {
                return p;
            }
            // The content of the innermost open element, up to its end tag
            // or the start of an element in it.
            for (p = skipSpace(p);;) {
                while (p != none && at(p) != 0 && !startsWith(p, "</")) {
                    if (at(p) != '<') {
                        p = characters(p);
                    } else if (const Markup markup = identify(p); markup == Markup::Element) {
                        break;
                    } else {
                        p = leaf(markup, p);
                    }
                    p = skipSpace(p);
                }
                if (p == none || at(p) == 0) {
                    return none;
                }
                if (!startsWith(p, "</")) {
                    break;
                }
                p = endTag(p);
                if (p == none) {
                    return none;
                }
                open.pop_back();
                if (open.empty()) {
                    return p;
                }
                p = skipSpace(p);
            }
        }
    }

    std::string_view text;
    std::size_t limit;
    Encoding encoding = Encoding::Unknown;
    std::vector<std::string_view> open;
    std::string_view tagName;
    std::size_t nextNul = none;
    std::size_t deepest = 0;
};

}  // namespace
}  // namespace Internal::XmlReading

std::size_t XmlNesting::deepest(std::string_view text, std::size_t limit) {
    return Internal::XmlReading::Reader(text, limit).run();
}

}  // namespace Korvo::Plugins::Urdf
