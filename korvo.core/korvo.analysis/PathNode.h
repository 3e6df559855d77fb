#pragma once
// One step of a topological path: the node it passes (a model declaration, a
// variable assignment or an annotation), the symbol it stands for and the
// outer type that the ordering records for it.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "korvo.nodes/Token.h"

namespace Korvo {

class Node;
class Type;
class Expression;
class Document;

class PathNode {
public:
    PathNode(std::shared_ptr<Node> node, std::string symbol, std::size_t index);

    // Appends the elements that one node contributes to a path; returns how
    // many of them are symbol elements.
    static std::size_t createInto(std::shared_ptr<Node> node, std::vector<PathNode>& into);

    const std::shared_ptr<Node>& getNode() const { return node; }
    std::string getSymbol() const { return symbol; }
    std::size_t getIndex() const { return index; }

    void setOuterType(std::shared_ptr<Type> type);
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
