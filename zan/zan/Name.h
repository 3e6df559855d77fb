/*
 * Wraps a std::string so that it is never built from a null pointer and holds no NUL, then
 * compares, orders, prints and hashes by that text.
 */
#pragma once
// An engine object's name: free text, possibly empty, ending at the first
// NUL character.

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace zan {

class Name {
public:
    Name() = default;
    Name(const char* text) : text_(text ? text : "") {}
    // Goes through c_str() to cut at the first NUL, so that str(), size() and c_str() agree on the
    // text.
    Name(const std::string& text) : text_(text.c_str()) {}

    const char* c_str() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    std::size_t length() const { return text_.size(); }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

    bool operator==(const Name& o) const { return text_ == o.text_; }
    bool operator!=(const Name& o) const { return text_ != o.text_; }
    bool operator<(const Name& o) const { return text_ < o.text_; }

private:
    std::string text_;
};

inline std::ostream& operator<<(std::ostream& out, const Name& name) {
    return out << name.str();
}

} // namespace zan

template <>
struct std::hash<zan::Name> {
    // Hashes the same text that operator== compares, so equal names have equal hashes.
    std::size_t operator()(const zan::Name& n) const noexcept { return std::hash<std::string>()(n.str()); }
};
