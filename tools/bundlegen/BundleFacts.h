#pragma once
// What the generator cannot read from a bundle's model text: which classes
// and methods are written by hand and how native entries treat empty objects.
// Kept beside the model text in <bundle>/bundlegen.txt, one fact a line:
//
//   on-init KEY            the class's onInit is written by hand
//   constructor KEY        the class's constructFields is written by hand
//   stores-arguments KEY   the generator writes the static method's body: a new
//                          object holding each argument in the member of its name
//   require-objects        native entries refuse an empty object argument ...
//   accept-empty KEY[:N]   ... except this method's (or its parameter N's)
//
// Blank lines and lines starting with "#" are skipped.

#include <filesystem>
#include <set>
#include <string>

namespace Korvo::BundleGen {

struct BundleFacts {
    std::set<std::string> onInit;           // class keys
    std::set<std::string> constructors;     // class keys
    std::set<std::string> storesArguments;  // static method keys
    bool requireObjects = false;
    std::set<std::string> acceptEmpty;      // method keys, with ":N" for one parameter

    // No file: no facts. Throws std::runtime_error naming the file and line
    // of a fact it does not know.
    static BundleFacts read(const std::filesystem::path& file);
};

}  // namespace Korvo::BundleGen
