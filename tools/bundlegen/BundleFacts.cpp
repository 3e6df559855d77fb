/*
 * Turns the lines of a fact file into sets of keys and one flag, checking the shape of each line
 * but not whether a key names something that exists.
 */
#include "BundleFacts.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Korvo::BundleGen {

BundleFacts BundleFacts::read(const std::filesystem::path& file) {
    BundleFacts facts;
    if (!std::filesystem::exists(file)) {
        return facts;
    }
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Words that are not there stay empty, so a blank line leaves fact empty and is skipped
        // below.
        std::istringstream words(line);
        std::string fact, key, extra;
        words >> fact >> key >> extra;
        if (fact.empty() || fact.front() == '#') {
            continue;
        }
        // The first word picks the set its key goes into; null is left for require-objects and for
        // unknown words, which the next check tells apart.
        std::set<std::string>* keyed = fact == "on-init"            ? &facts.onInit
                                       : fact == "constructor"      ? &facts.constructors
                                       : fact == "stores-arguments" ? &facts.storesArguments
                                       : fact == "accept-empty"     ? &facts.acceptEmpty
                                                                    : nullptr;
        // A keyed fact takes exactly one key, so "on-init A # note" is refused: "#" lands in
        // extra.
        bool wellFormed = keyed ? !key.empty() && extra.empty() : fact == "require-objects" && key.empty();
        if (!wellFormed) {
            throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": not a fact: " + line);
        }
        if (keyed) {
            keyed->insert(key);
        } else {
            facts.requireObjects = true;
        }
    }
    return facts;
}

}  // namespace Korvo::BundleGen
