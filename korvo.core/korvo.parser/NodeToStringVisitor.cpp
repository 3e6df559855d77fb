/*
 * Prints a node tree as model text, picking backquotes, quotes and parentheses to suit the way the
 * lexer splits text and operators group. A visit method writes its own pieces and sends child
 * nodes back through accept, so the walk follows the tree from the document down. Output goes
 * through write and endLine, which share the indent level and the line-start flag, into one buffer
 * that getText reads at the end. Nothing here clears that buffer, so a second tree sent to the
 * same printer is appended to the first. A string that cannot be written ends the walk with an
 * exception, leaving the text half done.
 */
#include "korvo.parser/NodeToStringVisitor.h"

#include "korvo.nodes/Nodes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Korvo {

namespace {

// The same words that keywordOrIdentifier in the lexer turns into keyword tokens. The two lists
// must stay in step: a name missing here would be printed bare and read back as a keyword.
constexpr const char* kKeywords[] = {"is",    "becomes",  "fn",    "static",   "true", "false",
                                     "operator", "const", "external", "import", "as"};

// Tells whether a name can stand without backquotes. A leading digit is ruled out because the
// lexer would start a number there: 9lives gives the number 9 and then the name lives.
bool isPlainName(const std::string& text) {
    if (text.empty()) return false;
    auto nameStart = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!nameStart(text[0])) return false;
    for (char c : text) {
        if (!nameStart(c) && !(c >= '0' && c <= '9')) return false;
    }
    for (const char* keyword : kKeywords) {
        if (text == keyword) return false;
    }
    return true;
}

// A string constant as model text that reads back as the same text, in its
// own kind of string where that can hold the text. Model text has no
// escapes, so a text no string can hold is refused, never altered.
std::string quotedString(const Constant& constant) {
    const std::string text = constant.asString();
    if (auto token = Token::String(text, constant.getTokenType())) return token->lexeme;
    throw std::invalid_argument("The string " + text +
                                " cannot be written in model text: no string holds three double quotes in a row "
                                "or a double quote at its end, and a one-line string holds no double quote at all");
}

// A path string, @"...", which has a one-line form only.
std::string atString(const std::string& lexeme) {
    const bool marked = !lexeme.empty() && lexeme[0] == '@';
    std::string text = marked ? lexeme.substr(1) : lexeme;
    // The size test matters for a text that is one lone double quote: it would count as both ends
    // and be dropped, where now it stays and is refused below.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    if (text.find_first_of("\"\n") != std::string::npos) {
        throw std::invalid_argument("The path string " + text +
                                    " cannot be written in model text: an @\"...\" string holds no double quote "
                                    "and no line feed");
    }
    return (marked ? "@\"" : "\"") + text + "\"";
}

// Binding strength: 1 for sums and other binary operators, 2 for * and /, 3 for unary, 4 for what
// prints as one unit. A null expression gets 4, so it does not draw parentheses.
int precedence(const ExprPtr& expr) {
    if (!expr) return 4;
    if (auto binary = expr->asBinaryOp()) {
        std::string op = binary->getOpStr();
        return op == "*" || op == "/" ? 2 : 1;
    }
    if (expr->isUnary()) return 3;
    return 4;
}

// A receiver of a call, index or member access must bind tighter than the
// postfix operation; a number before "." would read as a decimal point.
bool receiverNeedsParentheses(const ExprPtr& receiver, bool memberAccess) {
    if (precedence(receiver) < 4) return true;
    // Before "(" or "[" a number still ends as its own token, so the number test concerns member
    // access alone.
    if (!memberAccess) return false;
    auto constant = receiver ? receiver->asConstant() : nullptr;
    // Member x of the constant 5 would print as 5.x, which the lexer splits into the number "5."
    // and the name x; with parentheses it is (5).x.
    return constant && constant->getToken().type == TokenType::Number;
}

// A node of no kind listed here gets the empty key, which sorts ahead of any named member. The
// node must not be null.
std::string nodeToSortKey(const std::shared_ptr<Node>& node) {
    if (auto model = node->asModelDeclaration()) return model->getName();
    if (auto var = node->asVarDeclaration()) return var->getName();
    if (auto assignment = node->asVarAssignment()) return assignment->targetSegmentsAsString();
    if (auto op = node->asOperatorOverload()) return op->getOpToken().lexeme;
    return "";
}

// Byte-wise order with bytes taken as signed values.
bool keyLess(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast fixes the order whether or not plain char is signed. A byte such as 0xC3, which
        // begins many accented letters in UTF-8, counts as -61 and so sorts before "A" at 65.
        auto x = static_cast<signed char>(a[i]);
        auto y = static_cast<signed char>(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

}  // namespace

// The stream out writes into the buffer's own storage, so buffer must be declared before out in
// the class to exist when rdbuf is called.
NodeToStringVisitor::NodeToStringVisitor(bool sortMembers)
    : sortMembersEnabled(sortMembers), out(buffer.rdbuf()) {}

NodeToStringVisitor::~NodeToStringVisitor() = default;

std::string NodeToStringVisitor::getText() const {
    return buffer.str();
}

// The document is unbound whether printing succeeds or throws, and the exception still reaches the
// caller. The text already sits in the printer by then, so reading it after unbind needs nothing
// from the tree.
std::string NodeToStringVisitor::printAndUnbind(const DocPtr& document) {
    NodeToStringVisitor printer;
    try {
        document->accept(printer);
    } catch (...) {
        document->unbind();
        throw;
    }
    document->unbind();
    return printer.getText();
}

// Indentation is put in front of the first piece of a line only. A line feed inside a piece does
// not set the flag, so the later lines of a multi-line string get no added blanks that would
// change its content.
void NodeToStringVisitor::write(const std::string& piece) {
    if (atLineStart) {
        for (int i = 0; i < indentLevel; ++i) out << indentUnit;
    }
    atLineStart = false;
    out << piece;
}

// The indent is left to the next write, so a blank line carries no trailing blanks.
void NodeToStringVisitor::endLine() {
    out << '\n';
    out.flush();
    atLineStart = true;
}

template <typename Item>
void NodeToStringVisitor::commaList(const char* open, const std::vector<std::shared_ptr<Item>>& items,
                                    const char* close) {
    write(open);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) write(", ");
        items[i]->accept(*this);
    }
    write(close);
}

// Call with the header line still open, since the first endLine here closes it. Annotations and
// members end their own lines. With both lists empty, all this does is finish the header.
template <typename Member>
void NodeToStringVisitor::block(const std::vector<AnnotationPtr>& annotations,
                                const std::vector<std::shared_ptr<Member>>& members) {
    ++indentLevel;
    endLine();
    for (const auto& annotation : annotations) annotation->accept(*this);
    // Both branches yield a vector by value, which the loop keeps alive while it runs. Annotations
    // are not sorted.
    for (const auto& member : sortMembersEnabled ? sortMembers(members) : members) member->accept(*this);
    --indentLevel;
    atLineStart = true;
}

void NodeToStringVisitor::signature(const std::vector<ParamPtr>& parameters, const TokenPath& returnType) {
    commaList("(", parameters, ")");
    if (!returnType.empty()) {
        write(" -> ");
        printSegments(returnType);
    }
    endLine();
}

// Backquoted text ends at a backquote or a line feed in the lexer, so both become "_" to keep the
// name one token: a`b is printed as `a_b`.
std::string NodeToStringVisitor::identifierToString(const Token& token) {
    if (isPlainName(token.lexeme)) return token.lexeme;
    std::string text = token.lexeme;
    for (char& c : text) {
        if (c == '\n' || c == '`') c = '_';
    }
    return "`" + text + "`";
}

void NodeToStringVisitor::printSegments(const TokenPath& segments) {
    for (size_t i = 0; i < segments.size(); ++i) {
        const Token token = segments[i];
        bool bracket = token.type == TokenType::LeftBracket || token.type == TokenType::RightBracket;
        write(bracket ? token.lexeme : identifierToString(token));
        // A dot goes only before a name, so brackets attach directly: A, B, [ and ] print as
        // A.B[], while a name after the closing bracket gives A[].B.
        if (i + 1 < segments.size() && segments.type(i + 1) == TokenType::Identifier) write(".");
    }
}

std::vector<std::shared_ptr<Node>> NodeToStringVisitor::sortMembers(
    const std::vector<std::shared_ptr<Node>>& members) const {
    auto sorted = members;
    // Stability keeps members with equal keys, such as two overloads of one operator, in their
    // given order. The sort works on a copy of the pointers and leaves the tree as it was.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return keyLess(nodeToSortKey(a), nodeToSortKey(b)); });
    return sorted;
}

std::vector<std::shared_ptr<VarAssignment>> NodeToStringVisitor::sortMembers(
    const std::vector<std::shared_ptr<VarAssignment>>& members) const {
    auto sorted = members;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return keyLess(a->targetSegmentsAsString(), b->targetSegmentsAsString());
    });
    return sorted;
}

void NodeToStringVisitor::visitDocument(const DocPtr& node) {
    auto members = sortMembersEnabled ? sortMembers(node->getMembers()) : node->getMembers();
    for (const auto& member : members) member->accept(*this);
}

void NodeToStringVisitor::visitModelDeclaration(const ModelDeclPtr& node) {
    if (node->getQualifierToken().type == TokenType::Const) write("const ");
    write(identifierToString(node->getNameToken()));
    if (!node->getExtendsSegments().empty()) {
        write(" is ");
        if (node->isExternal()) write("external ");
        printSegments(node->getExtendsSegments());
    }
    if (!node->getMembers().empty() || !node->getAnnotations().empty()) write(":");
    // Runs even without a body, because it also ends the header line; the endLine after it then
    // leaves a blank line behind the model.
    block(node->getAnnotations(), node->getMembers());
    endLine();
}

void NodeToStringVisitor::visitVarAssignment(const VarAssignPtr& node) {
    printSegments(node->getTargetSegments());
    if (!node->getTypeSegments().empty()) {
        // A type needs its keyword to read back; trees built in code may lack it.
        std::string modifier = node->getTypeModifier().lexeme;
        write(" " + (modifier.empty() ? std::string("is") : modifier) + " ");
        printSegments(node->getTypeSegments());
    }
    // Without a body the line stays open, so a value can follow on it, as in x is Real: 5.
    if (!node->getMembers().empty() || !node->getAnnotations().empty()) {
        write(":");
        block(node->getAnnotations(), node->getMembers());
    }
    if (auto value = node->getValue()) {
        write(": ");
        value->accept(*this);
    }
    endLine();
}

void NodeToStringVisitor::visitMethodDeclaration(const MethodDeclPtr& node) {
    if (node->isStatic()) write("static ");
    write("fn ");
    write(identifierToString(node->getNameToken()));
    signature(node->getParameters(), node->getReturnTypeSegments());
}

void NodeToStringVisitor::visitOperatorOverload(const OpOverloadPtr& node) {
    write("operator ");
    // Written as it stands: backquotes would make the operator sign a name.
    write(node->getOpToken().lexeme);
    signature(node->getParameters(), node->getReturnTypeSegments());
}

void NodeToStringVisitor::visitParameter(const ParamPtr& node) {
    write(identifierToString(node->getNameToken()));
    write(": ");
    printSegments(node->getTypeSegments());
}

// Ends its own line, which block relies on to put the next annotation or member on a fresh one.
void NodeToStringVisitor::visitAnnotation(const AnnotationPtr& node) {
    write(".");
    write(identifierToString(node->getIdentifier()));
    write(": ");
    if (auto value = node->getValue()) value->accept(*this);
    endLine();
}

void NodeToStringVisitor::visitConstant(const ConstantPtr& node) {
    Token token = node->getToken();
    switch (token.type) {
        case TokenType::Identifier: return write(identifierToString(token));
        case TokenType::StringLiteral:
        case TokenType::MultilineString: return write(quotedString(*node));
        case TokenType::AtString: return write(atString(token.lexeme));
        // Numbers and truth values keep their spelling, so 1.50 does not turn into 1.5.
        default: return write(token.lexeme);
    }
}

void NodeToStringVisitor::visitArray(const ArrayPtr& node) {
    commaList("[", node->getElements(), "]");
}

void NodeToStringVisitor::operand(const ExprPtr& expr, bool parenthesise) {
    if (!expr) return;
    if (parenthesise) write("(");
    expr->accept(*this);
    if (parenthesise) write(")");
}

void NodeToStringVisitor::visitCall(const CallPtr& node) {
    operand(node->getReceiver(), receiverNeedsParentheses(node->getReceiver(), false));
    commaList("(", node->getArguments(), ")");
}

void NodeToStringVisitor::visitIndexing(const IndexingPtr& node) {
    operand(node->getReceiver(), receiverNeedsParentheses(node->getReceiver(), false));
    write("[");
    if (auto index = node->getIndex()) index->accept(*this);
    write("]");
}

void NodeToStringVisitor::visitMemberAccess(const MemberAccessPtr& node) {
    operand(node->getReceiver(), receiverNeedsParentheses(node->getReceiver(), true));
    write(".");
    write(identifierToString(node->getMemberToken()));
}

void NodeToStringVisitor::visitUnary(const UnaryPtr& node) {
    write(node->getOpStr());
    // A sum or product needs parentheses, as in -(a * b). A nested unary does not: the lexer has
    // no double-minus token and reads --a as two Minus tokens.
    operand(node->getOperand(), precedence(node->getOperand()) < 3);
}

void NodeToStringVisitor::visitBinaryOp(const BinaryOpPtr& node) {
    // The left operands that print without parentheses, outermost first, in
    // a loop: a long sum must not nest calls.
    std::vector<BinaryOpPtr> chain{node};
    while (true) {
        // Fetched anew on each turn, because push_back may move the vector's storage and leave
        // this reference dangling.
        const BinaryOpPtr& inner = chain.back();
        auto lhs = inner->lhsRef() ? inner->lhsRef()->asBinaryOp() : nullptr;
        // Stops at a left operand that is no binary operator or needs parentheses. For (a + b) * c
        // the sum has 1 against 2, so the chain holds the product alone and operand prints the
        // sum.
        if (!lhs || precedence(lhs) < precedence(inner)) break;
        chain.push_back(std::move(lhs));
    }
    const BinaryOpPtr& innermost = chain.back();
    operand(innermost->getLhs(), precedence(innermost->getLhs()) < precedence(innermost));
    // Innermost first, to restore reading order: a - b - c prints a, then - b, then - c.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const BinaryOpPtr& op = *it;
        write(" ");
        write(op->getOpStr());
        write(" ");
        // Equal strength also takes parentheses on the right, since operators group to the left: a
        // - (b - c) would otherwise read back as (a - b) - c. In a + b * c the product has 2
        // against 1 and needs none.
        operand(op->getRhs(), precedence(op->getRhs()) <= precedence(op));
    }
}

void NodeToStringVisitor::visitPrimitiveType(const PrimitiveTypePtr& node) {
    switch (node->getTypeType()) {
        case PrimitiveTypeType::Real: return write("Real");
        case PrimitiveTypeType::Int: return write("Int");
        case PrimitiveTypeType::Bool: return write("Bool");
        case PrimitiveTypeType::String: return write("String");
        // The lexer has no token starting with "<", so this text is reported as an error when read
        // back and cannot pass for a type name.
        default: return write("<Unknown primitive type>");
    }
}

}  // namespace Korvo
