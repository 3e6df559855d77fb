#pragma once
// The handle of one loading session; its state lives in KorvoContextInternal.

#include <memory>
#include <string>
#include <vector>

#include "korvo.error/Error.h"

namespace Korvo::Core::Api {

class KorvoContextInternal;

class KorvoContext {
public:
    explicit KorvoContext(const std::vector<std::string>& bundlePaths);
    // Takes the bundle path from KORVO_BUNDLE_PATH.
    KorvoContext();
    ~KorvoContext();

    KorvoContext(const KorvoContext&) = delete;
    KorvoContext& operator=(const KorvoContext&) = delete;

    static std::vector<std::string> deriveBundlePaths();
    static std::vector<std::string> deriveBundlePaths(const std::string& paths);

    // Keeps the analysed syntax trees bound after the context is gone.
    void release();

    Errors getErrors();
    bool hasErrors();

    void setNestedDeclarationsAllowed(bool allowed);
    bool isNestedDeclarationsAllowed() const;

    std::unique_ptr<KorvoContextInternal> internal;
};

} // namespace Korvo::Core::Api
