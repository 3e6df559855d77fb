#pragma once
// Base of every syntax-tree node: kind tag, validity flag, casts, kind tests
// and the text forms of dotted token paths.

#include "korvo.nodes/NodePtrs.h"
#include "korvo.nodes/Token.h"
#include "korvo.nodes/TokenPath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvo {

enum class NodeType : std::int32_t {
    Document = 0,
    ModelDeclaration = 1,
    VarDeclaration = 2,
    VarAssignment = 3,
    BinaryOp = 4,
    MethodDeclaration = 5,
    Parameter = 6,
    Array = 7,
    ArrayType = 8,
    Constant = 9,
    Call = 10,
    MemberAccess = 11,
    PrimitiveType = 12,
    Unary = 13,
    Indexing = 14,
    OperatorOverload = 15,
    Annotation = 16,
    Import = 17,
};

class Node {
public:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Each concrete class returns itself from its own cast; all others are empty.
    virtual DocPtr asDocument();
    virtual ModelDeclPtr asModelDeclaration();
    virtual VarDeclPtr asVarDeclaration();
    virtual VarAssignPtr asVarAssignment();
    virtual MethodDeclPtr asMethodDeclaration();
    virtual ParamPtr asParameter();
    virtual ConstantPtr asConstant();
    virtual BinaryOpPtr asBinaryOp();
    virtual UnaryPtr asUnary();
    virtual ArrayPtr asArray();
    virtual ArrayTypePtr asArrayType();
    virtual MemberAccessPtr asMemberAccess();
    virtual CallPtr asCall();
    virtual PrimitiveTypePtr asPrimitiveType();
    virtual TypePtr asType();
    virtual IndexingPtr asIndexing();
    virtual OpOverloadPtr asOperatorOverload();
    virtual AnnotationPtr asAnnotation();
    virtual ImportPtr asImport();

    // Calls the visitor's operation for this node's class; children are not visited.
    virtual void accept(NodeVisitor& visitor) = 0;
    // Releases the links analysis set, here and below, so the tree can be freed.
    virtual void unbind();
    virtual ~Node() = default;

    NodeType getNodeType() const { return nodeType; }
    bool isValid() const { return valid; }
    void setValid(bool value) { valid = value; }

    bool isDocument() const { return nodeType == NodeType::Document; }
    bool isModelDeclaration() const { return nodeType == NodeType::ModelDeclaration; }
    bool isVarDeclaration() const { return nodeType == NodeType::VarDeclaration; }
    bool isVarAssignment() const { return nodeType == NodeType::VarAssignment; }
    bool isBinaryOp() const { return nodeType == NodeType::BinaryOp; }
    bool isMethodDeclaration() const { return nodeType == NodeType::MethodDeclaration; }
    bool isParameter() const { return nodeType == NodeType::Parameter; }
    bool isArray() const { return nodeType == NodeType::Array; }
    bool isArrayType() const { return nodeType == NodeType::ArrayType; }
    bool isConstant() const { return nodeType == NodeType::Constant; }
    bool isCall() const { return nodeType == NodeType::Call; }
    bool isMemberAccess() const { return nodeType == NodeType::MemberAccess; }
    bool isPrimitiveType() const { return nodeType == NodeType::PrimitiveType; }
    bool isUnary() const { return nodeType == NodeType::Unary; }
    bool isIndexing() const { return nodeType == NodeType::Indexing; }
    bool isOperatorOverload() const { return nodeType == NodeType::OperatorOverload; }
    bool isAnnotation() const { return nodeType == NodeType::Annotation; }
    bool isImport() const { return nodeType == NodeType::Import; }
    // Models, primitive and array types; not methods.
    bool isType() const;

    // Lexemes joined with ".".
    static std::string segmentsAsString(const std::vector<Token>& segments);
    // The first n lexemes joined with ".".
    static std::string segmentsUpToAsString(const std::vector<Token>& segments, size_t n);
    // All lexemes but the last joined with ".".
    static std::string segmentsAsStringSkipLast(const std::vector<Token>& segments);

protected:
    // The public constructors of the node classes take this key, which only
    // node classes can name: nodes are still made through `create`, while
    // `NodePool::make` places each node beside its control block.
    struct CreateKey {
        explicit CreateKey() = default;
    };

    explicit Node(NodeType type) : nodeType(type) {}

private:
    NodeType nodeType;
    bool valid = true;
};

}  // namespace Korvo
