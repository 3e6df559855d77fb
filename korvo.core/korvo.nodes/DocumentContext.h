#pragma once
// One document loaded into a loading context: the configuration of the bundle
// it belongs to, where it came from, its text and, once parsed, its syntax tree.
// Filled by the loading layer, grouped by bundle for analysis.

#include <filesystem>
#include <memory>
#include <string>

#include "korvo.nodes/BundleConfig.h"

namespace Korvo {

class Document;

struct DocumentContext {
    // Read-only, and shared by every document of the bundle: a bundle of n
    // files costs one configuration, not n copies of its file list.
    std::shared_ptr<const Bundle::BundleConfig> bundle;
    std::filesystem::path path;
    std::string source;
    std::shared_ptr<Document> document;

    static std::shared_ptr<DocumentContext> create(std::shared_ptr<const Bundle::BundleConfig> bundle,
                                                   std::filesystem::path path, std::string source,
                                                   std::shared_ptr<Document> document) {
        return std::make_shared<DocumentContext>(
            DocumentContext{std::move(bundle), std::move(path), std::move(source), std::move(document)});
    }

    static std::shared_ptr<DocumentContext> create(Bundle::BundleConfig bundle, std::filesystem::path path,
                                                   std::string source, std::shared_ptr<Document> document) {
        return create(std::make_shared<const Bundle::BundleConfig>(std::move(bundle)), std::move(path),
                      std::move(source), std::move(document));
    }
};

} // namespace Korvo
