#pragma once
// One document loaded into a loading context: the configuration of the bundle
// it belongs to, where it came from, its text and, once parsed, its syntax tree.

#include <filesystem>
#include <memory>
#include <string>

#include "korvo.bundle/BundleConfig.h"

namespace Korvo {

class Document;

struct DocumentContext {
    Bundle::BundleConfig bundle;
    std::filesystem::path path;
    std::string source;
    std::shared_ptr<Document> document;
};

} // namespace Korvo
