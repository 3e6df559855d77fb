#pragma once
// Resolves the raw declarations of a bundle and of the bundles it builds on:
// type names to registration keys, bases, and re-declared (narrowed) members.

#include <set>
#include <string>
#include <vector>

#include "BundleModel.h"
#include "BundleReader.h"

namespace Korvo::BundleGen {

class BundleResolver {
public:
    // `bundles` holds the bundle to generate first, then every bundle it
    // builds on. Throws std::runtime_error for an unknown type, a base cycle,
    // a member declared twice, or a re-declaration that does not narrow.
    static BundleModel resolve(const std::vector<RawBundle>& bundles, const std::set<std::string>& onInitHooks,
                               const std::set<std::string>& constructorHooks);
};

}  // namespace Korvo::BundleGen
