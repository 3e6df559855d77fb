#pragma once
// The standard bundles (bundles/, as KORVO_FUZZ_BUNDLE_PATH names it) read
// and parsed once per process, and loading contexts that start with them,
// so that a fuzzed load costs only its own analysis and evaluation.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bundles/StandardBundles.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/KorvoContextInternal.h"
#include "korvo.core.api/KorvoCoreApi.h"
#include "korvo.nodes/DocumentContext.h"
#include "korvo.runtime/Object.h"

namespace KorvoFuzz {

inline const std::vector<std::string>& bundlePath() {
    static const std::vector<std::string> path{KORVO_FUZZ_BUNDLE_PATH};
    return path;
}

// The standard bundles' document records, parsed once.
inline const std::vector<std::shared_ptr<Korvo::DocumentContext>>& standardDocuments() {
    static const std::vector<std::shared_ptr<Korvo::DocumentContext>> records = [] {
        Korvo::Core::Api::KorvoContext ctx(bundlePath());
        ctx.internal->parseString("");
        std::vector<std::shared_ptr<Korvo::DocumentContext>> bundleRecords;
        for (const auto& record : ctx.internal->documents()) {
            if (record->bundle->name != "<default>") bundleRecords.push_back(record);
        }
        return bundleRecords;
    }();
    return records;
}

// A context along the bundle path with the standard bundles registered and
// their documents in place.
inline std::unique_ptr<Korvo::Core::Api::KorvoContext> contextWithStandardBundles() {
    const auto& bundles = standardDocuments();
    auto ctx = std::make_unique<Korvo::Core::Api::KorvoContext>(bundlePath());
    Korvo::Bundles::registerStandardBundles(*Korvo::Core::Api::getEvaluatorContext(*ctx));
    auto& records = ctx->internal->documents();
    records.insert(records.end(), bundles.begin(), bundles.end());
    return ctx;
}

// The bytes loaded as model text; null when an import path of the text is
// one the file system refuses to look at.
inline std::shared_ptr<Korvo::Core::Object> loadBytes(const uint8_t* data, size_t size,
                                                      Korvo::Core::Api::KorvoContext& ctx) {
    try {
        return Korvo::Core::Api::loadModelFromString(std::string(reinterpret_cast<const char*>(data), size),
                                                     std::nullopt, ctx);
    } catch (const std::filesystem::filesystem_error&) {
        return nullptr;
    }
}

}  // namespace KorvoFuzz
