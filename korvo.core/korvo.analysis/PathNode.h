#pragma once
// One step of a topological path: the node it passes (a model declaration, a
// variable assignment or an annotation), the symbol it stands for and the
// outer type that the ordering records for it.

#include <cstddef>
#include <memory>
#include <string>

#include "korvo.nodes/Token.h"

namespace Korvo {

class Node;
class Type;
class Expression;
class Document;

class PathNode {
public:
    PathNode(std::shared_ptr<Node> node, std::string symbol, std::size_t index);

    // Hands the elements that one node contributes to a path to sink, in
    // order, without gathering them first; returns how many are symbol elements.
    using Sink = void (*)(void* target, PathNode&& element);
    static std::size_t createInto(const std::shared_ptr<Node>& node, Sink sink, void* target);
    // The number of elements createInto hands on for the node.
    static std::size_t countOf(const Node* node);

    const std::shared_ptr<Node>& getNode() const { return node; }
    const std::string& getSymbol() const { return symbol; }
    std::size_t getIndex() const { return index; }

    // Paths share their leading elements, which are given the same type
    // again and again: an unchanged type is left as it is.
    void setOuterType(const std::shared_ptr<Type>& type);
    std::shared_ptr<Type> getOuterType() const { return outerType; }

    bool isModel() const;
    bool isSymbol() const { return !isModel(); }
    bool isValid() const;
    bool isConstModel() const;

    std::shared_ptr<Expression> getValue() const;
    std::shared_ptr<Type> getType() const;
    std::shared_ptr<Document> getOwningDocument() const;
    // The owning document's source id, or "<null>" without one.
    std::string getSourceId() const;
    std::string toString() const;
    // The token that names the step; the absent token for other nodes.
    Token getNameToken() const;

    // Model elements compare by declaration identity, all others by symbol.
    bool operator==(const PathNode& other) const;
    bool operator!=(const PathNode& other) const { return !(*this == other); }

private:
    std::shared_ptr<Node> node;
    std::shared_ptr<Type> outerType;
    std::string symbol;
    std::size_t index;
};

}  // namespace Korvo
