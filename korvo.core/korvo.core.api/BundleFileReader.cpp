#include "korvo.core.api/BundleFileReader.h"

#include <algorithm>

#include "korvo.utils/Files.h"

namespace Korvo::Core::Api {

void BundleFileReader::read(const std::vector<Bundle::BundleConfig>& found, const Bundle::BundleConfig& loaded,
                            std::vector<std::shared_ptr<DocumentContext>>& records) {
    const auto& dependencies = loaded.dependencies;
    for (const auto& bundle : found) {
        const bool selected = bundle.name == loaded.name ||
                              std::find(dependencies.begin(), dependencies.end(), bundle.name) != dependencies.end();
        if (!selected) {
            continue;
        }
        for (const auto& file : bundle.files) {
            records.push_back(DocumentContext::create(bundle, file, Korvo::Internal::fileGetContents(file), nullptr));
        }
    }
}

}  // namespace Korvo::Core::Api
