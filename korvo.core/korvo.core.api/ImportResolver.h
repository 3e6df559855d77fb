#pragma once
// The last step of a bundle parse: each gathered import goes to the plugin
// registered for its file's extension, and the document the plugin returns
// joins the context as a further record.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "korvo.nodes/BundleConfig.h"
#include "korvo.nodes/DocumentContext.h"
#include "korvo.nodes/NodePtrs.h"

namespace Korvo {

class ErrorReporter;
class Plugin;

namespace Core::Api {

class ImportResolver {
public:
    using PluginTable = std::map<std::string, std::shared_ptr<Plugin>>;

    ImportResolver(const PluginTable& plugins, ErrorReporter& reporter) : plugins(plugins), reporter(reporter) {}

    // A missing file (10023) or an extension without a plugin (10022) is
    // reported and the next import taken. Imported records carry the loaded
    // configuration; imported documents are not searched for imports.
    void resolve(const std::vector<ImportPtr>& imports, const Bundle::BundleConfig& loaded,
                 std::vector<std::shared_ptr<DocumentContext>>& records) const;

private:
    std::shared_ptr<DocumentContext> resolveOne(const ImportPtr& import, const Bundle::BundleConfig& loaded) const;

    const PluginTable& plugins;
    ErrorReporter& reporter;
};

}  // namespace Core::Api
}  // namespace Korvo
