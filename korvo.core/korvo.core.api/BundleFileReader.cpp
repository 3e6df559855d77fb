/*
 * Loads the files of the loaded bundle and of the dependencies it names into document records.
 * Bundles are taken in the order of `found`, and new records are appended after the existing ones,
 * whose files are not read again.
 */
#include "korvo.core.api/BundleFileReader.h"

#include <algorithm>
#include <set>
#include <utility>

#include "korvo.utils/Files.h"

namespace Korvo::Core::Api {

void BundleFileReader::read(const std::vector<Bundle::BundleConfig>& found, const Bundle::BundleConfig& loaded,
                            std::vector<std::shared_ptr<DocumentContext>>& records) {
    // The files already read, by bundle name and path, so that reading is
    // linear in the files however many there are.
    std::set<std::pair<std::string, std::filesystem::path>> read;
    for (const auto& record : records) {
        read.emplace(record->bundle ? record->bundle->name : std::string(), record->path);
    }
    const auto& dependencies = loaded.dependencies;
    for (const auto& bundle : found) {
        // Dependencies of dependencies are not followed.
        const bool selected = bundle.name == loaded.name ||
                              std::find(dependencies.begin(), dependencies.end(), bundle.name) != dependencies.end();
        if (!selected) {
            continue;
        }
        auto shared = std::make_shared<const Bundle::BundleConfig>(bundle);
        for (const auto& file : bundle.files) {
            // The insertion both tests and marks the file. The bundle's name is part of the key,
            // so a file listed by two differently named bundles gives two records.
            if (!read.emplace(bundle.name, file).second) {
                continue;
            }
            records.push_back(DocumentContext::create(shared, file, Korvo::Internal::fileGetContents(file), nullptr));
        }
    }
}

}  // namespace Korvo::Core::Api
