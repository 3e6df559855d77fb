#pragma once
// Prints a syntax tree back as model text that the parser reads as the same
// tree: names that are not plain are backquoted and operands are
// parenthesised where the tree's shape needs it. A string that no string of
// model text can hold throws std::invalid_argument saying why.

#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Token.h"
#include "korvo.nodes/TokenPath.h"

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace Korvo {

class NodeToStringVisitor : public NodeVisitor {
public:
    // With `sortMembers`, members of documents, models and blocks are printed
    // ordered by name instead of in tree order.
    explicit NodeToStringVisitor(bool sortMembers = false);

    void visitDocument(const DocPtr& node) override;
    void visitModelDeclaration(const ModelDeclPtr& node) override;
    void visitVarAssignment(const VarAssignPtr& node) override;
    void visitMethodDeclaration(const MethodDeclPtr& node) override;
    void visitConstant(const ConstantPtr& node) override;
    void visitCall(const CallPtr& node) override;
    void visitMemberAccess(const MemberAccessPtr& node) override;
    void visitArray(const ArrayPtr& node) override;
    void visitUnary(const UnaryPtr& node) override;
    void visitBinaryOp(const BinaryOpPtr& node) override;
    void visitPrimitiveType(const PrimitiveTypePtr& node) override;
    void visitParameter(const ParamPtr& node) override;
    void visitIndexing(const IndexingPtr& node) override;
    void visitOperatorOverload(const OpOverloadPtr& node) override;
    void visitAnnotation(const AnnotationPtr& node) override;
    ~NodeToStringVisitor() override;

    // The text printed so far.
    std::string getText() const;
    // The text of a document its caller is done with, which is then unbound
    // (its models hold the document that holds them), also when a string in
    // it cannot be written.
    static std::string printAndUnbind(const DocPtr& document);

    // A name as it must be written: plain names that are no keyword as they
    // are, every other name between backquotes. Line feeds and backquotes,
    // which no backquoted name can hold, are written as "_".
    static std::string identifierToString(const Token& token);
    void printSegments(const TokenPath& segments);
    std::vector<std::shared_ptr<Node>> sortMembers(const std::vector<std::shared_ptr<Node>>& members) const;
    std::vector<std::shared_ptr<VarAssignment>> sortMembers(
        const std::vector<std::shared_ptr<VarAssignment>>& members) const;

private:
    void write(const std::string& piece);
    // Ends the line; the next write starts indented.
    void endLine();
    // Items between `open` and `close`, separated by ", ".
    template <typename Item>
    void commaList(const char* open, const std::vector<std::shared_ptr<Item>>& items, const char* close);
    // The indented lines below a model or an assignment: annotations, then members.
    template <typename Member>
    void block(const std::vector<AnnotationPtr>& annotations, const std::vector<std::shared_ptr<Member>>& members);
    // A method's or operator's parameter list and return type, ending the line.
    void signature(const std::vector<ParamPtr>& parameters, const TokenPath& returnType);
    // Visits `operand`, in parentheses when `parenthesise` holds.
    void operand(const ExprPtr& operand, bool parenthesise);

    bool sortMembersEnabled;
    std::ostringstream buffer;
    int indentLevel = 0;
    bool atLineStart = false;
    std::ostream out;
    const char* indentUnit = "    ";
};

}  // namespace Korvo
