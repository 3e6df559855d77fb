#pragma once
// Model text for the loading benchmarks: one model Big with N members, each
// member reading the one before it, every tenth an object member of model
// Part whose size the next member reads.

#include <string>

namespace KorvoBench {

inline std::string generatedModel(int members) {
    std::string text = "Part:\n    size is Real: 1.0\n\nBig:\n    m0 is Real: 0.5\n";
    for (int i = 1; i < members; ++i) {
        const std::string name = "m" + std::to_string(i);
        if (i % 10 == 0) {
            text += "    " + name + " is Part\n";
            text += "    " + name + ".size: m" + std::to_string(i - 1) + " + 2.0\n";
        } else if (i % 10 == 1 && i > 1) {
            text += "    " + name + " is Real: m" + std::to_string(i - 1) + ".size + 1.0\n";
        } else {
            text += "    " + name + " is Real: m" + std::to_string(i - 1) + " + 1.0\n";
        }
    }
    return text;
}

}  // namespace KorvoBench
