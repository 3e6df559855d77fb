/*
 * Builds import nodes and answers questions about their path, type segments and document. Nodes
 * come from create, because accept and asImport use shared_from_this, which needs a shared owner.
 * The source id is available between setOwningDocument and unbind, and is an empty string
 * otherwise.
 */
#include "korvo.nodes/Import.h"

#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"

namespace Korvo {

Import::Import(CreateKey, Token path, TokenPath typeSegments, std::vector<AnnotationPtr> annotations)
    : Node(NodeType::Import),
      pathToken(std::move(path)),
      typeSegments(std::move(typeSegments)),
      annotations(std::move(annotations)) {}

Import::~Import() = default;

ImportPtr Import::create(Token path, TokenPath typeSegments, std::vector<AnnotationPtr> annotations) {
    return NodePool::make<Import>(CreateKey(), std::move(path), std::move(typeSegments), std::move(annotations));
}

ImportPtr Import::asImport() { return shared_from_this(); }

void Import::accept(NodeVisitor& visitor) {
    visitor.visitImport(shared_from_this());
}

void Import::unbind() {
    owningDocument.reset();
}

std::string Import::getPath() const {
    const std::string& text = pathToken.lexeme;
    if (pathToken.type != TokenType::StringLiteral) {
        return text;
    }
    // "a/b" with its quotes has 5 characters, so 3 are taken from index 1. Below two characters,
    // size() - 2 would wrap around.
    return text.size() < 2 ? std::string() : text.substr(1, text.size() - 2);
}

std::string Import::typeSegmentsAsString() const {
    return typeSegments.asString();
}

std::string Import::getSourceIdOrDefault() const {
    return owningDocument ? owningDocument->getSourceId() : std::string();
}

}  // namespace Korvo
