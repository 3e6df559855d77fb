#pragma once
// How deep the elements of an XML text nest, found in one pass without
// recursion, so that a text too deep for a recursive parser is refused
// before such a parser sees it. The text is read as the robot reader's XML
// parser (TinyXML 2.6) reads it: up to its first NUL byte, a processing
// instruction or "<!DOCTYPE ...>" ending at the first ">", comments, CDATA
// sections and quoted attribute values holding no elements, entities and, in
// a text declared UTF-8, multi-byte characters passed over whole. An element
// counts from where the parser starts on it, a self-closing one included.

#include <cstddef>
#include <string_view>

namespace Korvo::Plugins::Urdf {

class XmlNesting {
public:
    // The deepest nesting of elements the parser would reach in the text;
    // the scan ends as soon as it passes `limit`, with a depth above the
    // limit, or where the parser would stop at a fault.
    static std::size_t deepest(std::string_view text, std::size_t limit);
};

}  // namespace Korvo::Plugins::Urdf
