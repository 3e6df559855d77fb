#pragma once
// The parts of a name or list, joined by a separator.

#include <string>
#include <vector>

namespace Korvo::BundleGen {

inline std::string join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        out += (i ? separator : "") + parts[i];
    }
    return out;
}

}  // namespace Korvo::BundleGen
