/*
 * Holds the parsed parts of an import, which are set at construction and have no setters, next to
 * the owning document, which is set later and dropped again by unbind. The constructor is public
 * so that the node pool can call it, but it asks for a CreateKey, which steers callers to create.
 */
#pragma once
// An import line: a path string, an optional "as" name, optional annotations.

#include "korvo.nodes/Node.h"

namespace Korvo {

class Import : public Node, public std::enable_shared_from_this<Import> {
public:
    static ImportPtr create(Token path, TokenPath typeSegments, std::vector<AnnotationPtr> annotations);
    Import(CreateKey, Token path, TokenPath typeSegments, std::vector<AnnotationPtr> annotations);

    ImportPtr asImport() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~Import() override;

    Token getPathToken() const { return pathToken; }
    // The path without its quotes.
    std::string getPath() const;
    const TokenPath& getTypeSegments() const { return typeSegments; }
    std::string typeSegmentsAsString() const;
    const std::vector<AnnotationPtr>& getAnnotations() const { return annotations; }
    DocPtr getOwningDocument() const { return owningDocument; }
    void setOwningDocument(DocPtr document) { owningDocument = std::move(document); }
    std::string getSourceIdOrDefault() const;

private:
    Token pathToken;
    TokenPath typeSegments;
    std::vector<AnnotationPtr> annotations;
    // Null until setOwningDocument and again after unbind; getSourceIdOrDefault allows for both.
    DocPtr owningDocument;
};

}  // namespace Korvo
