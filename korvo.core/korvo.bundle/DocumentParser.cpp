/*
 * Gives a syntax tree and namespace to the records that hold only source text, so a repeated call
 * on a longer list parses just the additions.
 */
#include "korvo.bundle/DocumentParser.h"

#include <unordered_set>

#include <spdlog/spdlog.h>

#include "korvo.bundle/DocumentNamespace.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Import.h"
#include "korvo.parser/Parser.h"

namespace Korvo::Bundle {

std::vector<ImportPtr> DocumentParser::parseAll(const std::vector<std::shared_ptr<DocumentContext>>& records,
                                                ErrorReporter& reporter) {
    std::vector<ImportPtr> imports;
    std::unordered_set<const Import*> gathered;
    for (const auto& record : records) {
        if (record->document) {
            continue;
        }
        SPDLOG_DEBUG("Parsing document {}", record->path.string());
        auto document = Parser::parseDocument(record->source, record->path.string(), reporter);
        // DocumentNamespace::assignImported later starts an imported document's namespace from
        // this owner's.
        for (const auto& import : document->findImports()) {
            import->setOwningDocument(document);
            // Compared by node address, so two import nodes naming the same type both stay.
            if (gathered.insert(import.get()).second) {
                imports.push_back(import);
            }
        }
        // Assigning appends, so a second run would double the segments: bundle A configured in /a
        // gives /a/b/c.korvo A, then b.
        DocumentNamespace::assign(*document, *record);
        record->document = document;
        SPDLOG_DEBUG("Parsing complete of {}", record->path.string());
    }
    return imports;
}

}  // namespace Korvo::Bundle
