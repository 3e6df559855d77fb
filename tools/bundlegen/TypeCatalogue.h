#pragma once
// The catalogue of the standard model types, docs/types.md: for each bundle,
// in registration order, each type with its base, the comment above its
// declaration, each member it declares, narrows or sets with the member's
// type, default and unit, and its methods. All of it is read off the bundle
// files: a unit is the trailing comment "# unit: <unit>" on the member's
// line, which the runtime never sees.

#include <filesystem>
#include <string>
#include <vector>

namespace Korvo::BundleGen {

class TypeCatalogue {
public:
    // Loads each bundle under root (with the bundles it depends on); throws
    // as BundleLoader does.
    static std::string write(const std::filesystem::path& root, const std::vector<std::string>& bundles);
};

}  // namespace Korvo::BundleGen
