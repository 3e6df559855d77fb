#pragma once
// Import plugin: turns a foreign file named by an import statement into a Korvo
// document. A loading context picks the plugin by the file's extension.

#include <memory>
#include <string>
#include <vector>

namespace Korvo {

class Document;
class Import;
class ErrorReporter;

class Plugin {
public:
    // key is the file's text when keyShouldBeSource() is true, else its path.
    virtual std::shared_ptr<Document> parse(const std::string& key, std::shared_ptr<Import> importNode,
                                            ErrorReporter& reporter) = 0;
    // Handled file extensions, each with its leading dot (".urdf").
    virtual std::vector<std::string> extensions() = 0;
    // Significant digits for real numbers written into generated documents.
    virtual void setPrecision(int precision) = 0;
    virtual bool keyShouldBeSource() = 0;
    virtual ~Plugin() = default;
};

} // namespace Korvo
