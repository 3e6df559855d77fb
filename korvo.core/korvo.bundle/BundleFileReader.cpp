#include "korvo.bundle/BundleFileReader.h"

#include <algorithm>
#include <unordered_set>

#include "korvo.bundle/BundleDependencies.h"
#include "korvo.utils/Files.h"

namespace Korvo::Bundle {

namespace {

// A file read for a bundle: the bundle's name and the path's elements, which
// are equal for two spellings of a path exactly when the paths compare equal.
std::string readKey(const std::string& bundle, const std::filesystem::path& path) {
    std::string key = bundle;
    for (const auto& element : path) {
        key += '\0';
        key += element.native();
    }
    return key;
}

}  // namespace

void BundleFileReader::read(const std::vector<Bundle::BundleConfig>& found, const Bundle::BundleConfig& loaded,
                            std::vector<std::shared_ptr<DocumentContext>>& records) {
    // The files already read, by bundle name and path, so that reading is
    // linear in the files however many there are.
    std::unordered_set<std::string> read;
    for (const auto& record : records) {
        read.insert(readKey(record->bundle ? record->bundle->name : std::string(), record->path));
    }
    const auto needed = BundleDependencies::closure(found, loaded);
    for (const auto& bundle : found) {
        if (needed.count(bundle.name) == 0) {
            continue;
        }
        auto shared = std::make_shared<const Bundle::BundleConfig>(bundle);
        for (const auto& file : bundle.files) {
            if (!read.insert(readKey(bundle.name, file)).second) {
                continue;
            }
            records.push_back(DocumentContext::create(shared, file, Korvo::Internal::fileGetContents(file), nullptr));
        }
    }
}

}  // namespace Korvo::Bundle
