#pragma once
// How deep the elements of an XML text nest, found in one pass without
// recursion, so that a text too deep for a recursive parser is refused
// before such a parser sees it. Comments, CDATA sections, declarations and
// quoted attribute values hold no elements.

#include <cstddef>
#include <string_view>

namespace Korvo::Plugins::Urdf {

class XmlNesting {
public:
    // The deepest nesting of elements in the text; the scan ends as soon as
    // it passes `limit`, with a depth above the limit.
    static std::size_t deepest(std::string_view text, std::size_t limit);
};

}  // namespace Korvo::Plugins::Urdf
