#include "korvo.core.api/BundleFileReader.h"

#include <algorithm>

#include "korvo.utils/Files.h"

namespace Korvo::Core::Api {

namespace {

bool alreadyRead(const std::vector<std::shared_ptr<DocumentContext>>& records, const Bundle::BundleConfig& bundle,
                 const std::filesystem::path& file) {
    return std::any_of(records.begin(), records.end(), [&](const std::shared_ptr<DocumentContext>& record) {
        return record->bundle.name == bundle.name && record->path == file;
    });
}

}  // namespace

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
            if (alreadyRead(records, bundle, file)) {
                continue;
            }
            records.push_back(DocumentContext::create(bundle, file, Korvo::Internal::fileGetContents(file), nullptr));
        }
    }
}

}  // namespace Korvo::Core::Api
