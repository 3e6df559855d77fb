/*
 * Builds the mangled and spelled names of pointer types in SWIG's style, and splits a
 * "|"-separated entry of spellings into bare type names.
 */
#include "SwigTypeNames.h"

#include <cstdlib>
#include <cxxabi.h>

namespace KorvoGlue {

namespace {
// SWIG writes a scope's "::" as "__".
void appendMangled(std::string& out, const char* spelled) {
    for (const char* c = spelled; *c; ++c) {
        out += *c == ':' ? '_' : *c;
    }
}
}  // namespace

// "A::B" becomes "_p_std__shared_ptrT_A__B_t".
std::string SwigTypeNames::sharedPointerMangled(const std::string& type) {
    std::string mangled = "_p_std__shared_ptrT_";
    appendMangled(mangled, type.c_str());
    return mangled + "_t";
}

std::string SwigTypeNames::sharedPointerSpelled(const std::string& type) { return "std::shared_ptr< " + type + " > *"; }

std::string SwigTypeNames::pointerMangled(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string mangled = "_p_";
    // A name that cannot be demangled leaves the bare prefix "_p_".
    if (status == 0 && name) {
        appendMangled(mangled, name);
    }
    // __cxa_demangle allocates with malloc, so the name is freed here; free accepts the null of a
    // failure.
    std::free(name);
    return mangled;
}

std::vector<std::string> SwigTypeNames::spellings(const std::string& entry) {
    std::vector<std::string> names;
    // The last piece has no "|" after it, so start becomes size + 1 and the loop ends.
    for (std::size_t start = 0; start <= entry.size();) {
        std::size_t end = entry.find('|', start);
        end = end == std::string::npos ? entry.size() : end;
        std::string name = entry.substr(start, end - start);
        // "A *|B *" gives "A" and "B"; a piece of nothing but stars and blanks is dropped.
        while (!name.empty() && (name.back() == '*' || name.back() == ' ')) {
            name.pop_back();
        }
        if (!name.empty()) {
            names.push_back(std::move(name));
        }
        start = end + 1;
    }
    return names;
}

}  // namespace KorvoGlue
