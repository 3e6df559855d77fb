#pragma once
// Test helpers: parse a text with a fresh reporter and describe trees and
// diagnostics in a compact form that table tests compare against.

#include "korvo.error/DiagnosticTable.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Nodes.h"
#include "korvo.parser/Lexer.h"
#include "korvo.parser/NodeToStringVisitor.h"
#include "korvo.parser/Parser.h"

#include <string>
#include <string_view>
#include <vector>

namespace Korvo::Testing {

struct Parsed {
    DocPtr doc;
    ErrorReporter reporter;
};

inline Parsed parse(const std::string& text, const std::string& sourceId = "test.korvo") {
    Parsed p;
    p.doc = Parser::parseDocument(text, sourceId, p.reporter);
    return p;
}

// The enumerator of a code without its namespace ("InvalidSyntax"), or the
// number of a code outside the table.
inline std::string codeName(unsigned long code) {
    const Diagnostic* row = DiagnosticTable::find(code);
    if (!row) return std::to_string(code);
    const std::string_view name = row->name;
    return std::string(name.substr(name.find("::") + 2));
}

// "Name@line:column" for each diagnostic, separated by blanks, named by
// codeName: one name for each code, so a table of them checks the codes.
inline std::string diagnostics(const ErrorReporter& reporter) {
    std::string out;
    for (const auto& e : reporter) {
        if (!out.empty()) out += " ";
        out += codeName(e->getErrorCode()) + "@" + std::to_string(e->getLine()) + ":" +
               std::to_string(e->getColumn());
    }
    return out;
}

inline std::string print(const NodePtr& node) {
    NodeToStringVisitor printer;
    node->accept(printer);
    return printer.getText();
}

inline std::string segments(const TokenPath& path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i > 0) out += ",";
        out += path.lexeme(i);
    }
    return out;
}

// An expression as a fully parenthesised prefix form, e.g. (+ 1 (* 2 3)).
inline std::string dump(const ExprPtr& e) {
    if (!e) return "null";
    if (auto c = e->asConstant()) return c->getToken().lexeme;
    if (auto b = e->asBinaryOp()) return "(" + b->getOpStr() + " " + dump(b->getLhs()) + " " + dump(b->getRhs()) + ")";
    if (auto u = e->asUnary()) return "(neg " + dump(u->getOperand()) + ")";
    if (auto a = e->asArray()) {
        std::string out = "[";
        for (size_t i = 0; i < a->getElements().size(); ++i) out += (i ? " " : "") + dump(a->getElements()[i]);
        return out + "]";
    }
    if (auto m = e->asMemberAccess()) return "(. " + dump(m->getReceiver()) + " " + m->getMemberToken().lexeme + ")";
    if (auto c = e->asCall()) {
        std::string out = "(call " + dump(c->getReceiver());
        for (const auto& arg : c->getArguments()) out += " " + dump(arg);
        return out + ")";
    }
    if (auto i = e->asIndexing()) return "(index " + dump(i->getReceiver()) + " " + dump(i->getIndex()) + ")";
    return "?";
}

inline std::string tokenPos(const Token& t) {
    return t.lexeme + "@" + std::to_string(t.line) + ":" + std::to_string(t.column);
}

}  // namespace Korvo::Testing
