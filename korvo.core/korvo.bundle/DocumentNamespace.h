#pragma once
// Where a document's declarations live. A bundle document: the bundle's name,
// then the directories from the bundle root to the file. An imported
// document: its importer's namespace, then the import's type path without
// its last segment.

namespace Korvo {

class Document;
class Import;
struct DocumentContext;

namespace Bundle {

class DocumentNamespace {
public:
    // Appends to the namespace of a freshly parsed document of the record.
    static void assign(Document& document, const DocumentContext& record);
    static void assignImported(Document& imported, const Import& import);
};

}  // namespace Bundle
}  // namespace Korvo
