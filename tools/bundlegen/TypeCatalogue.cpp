/*
 * Builds a Markdown catalogue of model types by combining two sources: the loaded declarations
 * give names, types, defaults and methods, while the raw text of the same files gives the comments
 * and units. The two meet through the source id of a document and the line numbers its tokens
 * carry. Control runs from the bundle loop down to one section per type, then to one table row per
 * assignment and one list line per method. One cache of file lines is shared by the whole run, so
 * units can also be looked up in files of earlier bundles.
 */
#include "TypeCatalogue.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "BundleLoader.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Expression.h"
#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/Parameter.h"
#include "korvo.nodes/Type.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.parser/NodeToStringVisitor.h"

namespace Korvo::BundleGen {

namespace {

// Line n of the file is element n - 1. Binary mode leaves the "\r" of a CRLF file at the end of
// each line, which trimmed() takes off later. A file that cannot be opened yields no lines rather
// than an error.
std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    // Text of blanks only has no first character to count from, so it ends here; the length below
    // needs a valid position.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The unit of a "# unit: <unit>" comment at the end of the line; "<unit>"
// ends at the line's end or at a ";" that begins more of the comment.
std::string unitOn(const std::vector<std::string>& lines, unsigned long line) {
    // Lines count from 1, so 0 or a line past the end has no text and thus no unit.
    if (line == 0 || line > lines.size()) return std::string();
    const std::string& text = lines[line - 1];
    const auto at = text.find("# unit:");
    if (at == std::string::npos) return std::string();
    // The marker is 7 characters long. From "x is Real # unit: m; height" this leaves " m;
    // height", and the cut at ";" and the trim give "m". Without a ";" find returns npos, and
    // substr keeps the whole rest.
    const std::string rest = text.substr(at + 7);
    return trimmed(rest.substr(0, rest.find(';')));
}

// The comment lines right above a declaration, without their "#".
std::string commentAbove(const std::vector<std::string>& lines, unsigned long line) {
    std::vector<std::string> comment;
    // Walks upward: the line above number `at` is element at - 2, so the loop must stop at 1,
    // which has nothing above it.
    for (unsigned long at = line; at > 1; --at) {
        const std::string text = trimmed(lines[at - 2]);
        // A blank line or a line of code ends the comment, even code with a trailing "#", since
        // only the first character counts.
        if (text.empty() || text[0] != '#') break;
        // Inserted at the front because the lines are met bottom up.
        comment.insert(comment.begin(), trimmed(text.substr(1)));
    }
    std::string joined;
    for (const auto& piece : comment) joined += (joined.empty() ? "" : " ") + piece;
    return joined;
}

std::string printed(const std::shared_ptr<Node>& node) {
    NodeToStringVisitor printer;
    node->accept(printer);
    return trimmed(printer.getText());
}

// A table cell: a "|" in model text would end the cell.
std::string cell(std::string text) {
    // The search resumes two characters on, past the "\|" just written; resuming at the same place
    // would find the same bar again and never end.
    for (auto at = text.find('|'); at != std::string::npos; at = text.find('|', at + 2)) text.replace(at, 1, "\\|");
    return text;
}

// What an assignment's block sets, as "a: 1, b.c: 2".
std::string blockOf(const VarAssignment& assignment) {
    std::string text;
    for (const auto& member : assignment.getMembers()) {
        std::string piece = member->targetSegmentsAsString();
        if (member->hasType()) piece += std::string(" ") + member->getTypeModifier().lexeme + " " +
                                        member->typeSegmentsAsString();
        // A value wins over a nested block. A nested block is written by recursion in parentheses,
        // as in "a: (b: 1, c: 2)".
        if (auto value = member->getValue()) piece += ": " + printed(value);
        else if (!member->getMembers().empty()) piece += ": (" + blockOf(*member) + ")";
        text += (text.empty() ? "" : ", ") + piece;
    }
    return text;
}

struct Row {
    std::string member, type, value, unit;
};

// The lines of each bundle file, read once.
class Files {
public:
    // The returned reference stays valid while further files are read, because a std::map does not
    // move its entries on insertion. writeType relies on this: it holds one across the calls that
    // build its rows.
    const std::vector<std::string>& lines(const std::string& path) {
        auto [entry, added] = read.try_emplace(path);
        if (added) entry->second = linesOf(path);
        return entry->second;
    }

private:
    std::map<std::string, std::vector<std::string>> read;
};

// The unit of what the assignment sets: its own comment's, else that of the
// declaration it sets or narrows, where the unit is written once.
std::string unitOf(const VarAssignment& assignment, Files& files) {
    const auto document = assignment.getOwningDocument();
    std::string unit = document ? unitOn(files.lines(document->getSourceId()),
                                         assignment.getTargetSegments().front().line)
                                : std::string();
    const auto& declarations = assignment.getTargetTypes();
    // An `is` declares the member, so without a unit the search ends there. Otherwise it goes on
    // at the last target declaration, which may lie in another file; the comparison with the
    // assignment itself prevents endless recursion.
    if (unit.empty() && assignment.getTypeModifierType() != TokenType::Is && !declarations.empty() &&
        declarations.back() && declarations.back().get() != &assignment) {
        return unitOf(*declarations.back(), files);
    }
    return unit;
}

Row rowOf(const VarAssignment& assignment, Files& files) {
    Row row;
    row.member = assignment.targetSegmentsAsString();
    const auto modifier = assignment.getTypeModifierType();
    // The type written in the assignment comes first; the resolved one serves assignments that
    // only set a value.
    auto type = assignment.getType() ? assignment.getType() : assignment.getResolvedType();
    row.type = type ? type->toString() : std::string();
    if (modifier == TokenType::Becomes) row.type += " (narrowed)";
    else if (modifier != TokenType::Is) row.type += row.type.empty() ? "(inherited)" : " (inherited)";
    if (auto value = assignment.getValue()) row.value = printed(value);
    else if (!assignment.getMembers().empty()) row.value = blockOf(assignment);
    row.unit = unitOf(assignment, files);
    return row;
}

std::string methodOf(const MethodDeclaration& method) {
    std::string text = std::string(method.isStatic() ? "static fn " : "fn ") + method.getName() + "(";
    const auto& parameters = method.getParameters();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // A parameter whose type is not resolved is shown with the type name as written.
        text += (i == 0 ? "" : ", ") + parameters[i]->getName() + ": " +
                (parameters[i]->getType() ? parameters[i]->getType()->toString()
                                          : parameters[i]->getTypeSegments().asString());
    }
    text += ")";
    if (method.getReturnType()) text += " -> " + method.getReturnType()->toString();
    return text;
}

void writeType(std::ostringstream& out, const ModelDeclaration& model, Files& files) {
    const auto document = model.getOwningDocument();
    const auto& lines = files.lines(document ? document->getSourceId() : std::string());
    out << "### " << model.getNameWithNamespace(".") << "\n\n";
    const std::string base = model.getExtends() ? model.getExtends()->getNameWithNamespace(".") : std::string();
    out << (model.isConst() ? "A constant. " : "") << "Base: " << (base.empty() ? "none" : "`" + base + "`")
        << ".";
    if (const std::string comment = commentAbove(lines, model.getNameToken().line); !comment.empty())
        out << " " << comment;
    out << "\n\n";
    // Members are sorted into rows and methods before any output, so the table stays unbroken when
    // the two alternate in the model, and its heading is left out when there are no rows.
    std::vector<Row> rows;
    std::vector<std::string> methods;
    for (const auto& member : model.getMembers()) {
        if (auto assignment = member->asVarAssignment()) rows.push_back(rowOf(*assignment, files));
        else if (auto method = member->asMethodDeclaration()) methods.push_back(methodOf(*method));
    }
    if (!rows.empty()) {
        out << "| member | type | default | unit |\n|---|---|---|---|\n";
        for (const auto& row : rows)
            out << "| `" << cell(row.member) << "` | " << cell(row.type) << " | "
                << (row.value.empty() ? "" : "`" + cell(row.value) + "`") << " | " << cell(row.unit) << " |\n";
        out << "\n";
    }
    for (const auto& method : methods) out << "- `" << method << "`\n";
    if (!methods.empty()) out << "\n";
}

}  // namespace

std::string TypeCatalogue::write(const std::filesystem::path& root, const std::vector<std::string>& bundles) {
    std::ostringstream out;
    out << "# The standard model types\n\n"
           "Every model type of the standard bundles, bundle by bundle: its base, what its bundle file says of it, "
           "and each member it declares (`is`), narrows to a subtype (`becomes`, \"narrowed\") or gives a value "
           "of its own (\"inherited\"), with the member's type, its default (empty: the default of the member's "
           "type) and its unit, and the methods it offers. A type also has every member of its base. Angles are "
           "in radians; `language.md` says how a model uses these types.\n\n"
           "This file is generated from the bundle files (`bundles/`) by `korvo_bundlegen --catalogue`: do not "
           "edit it, edit the bundle files and run `cmake --build build --target types_doc`. A test fails while "
           "it differs from the bundle files.\n\n";
    Files files;
    for (const auto& name : bundles) {
        BundleLoader loaded(root, name);
        out << "## " << name << "\n\n";
        // The map puts the types of a bundle in name order, whatever the order of its documents.
        // If a qualified name occurs twice, emplace keeps the first.
        std::map<std::string, ModelDeclPtr> types;  // by qualified name
        for (const auto& document : loaded.ownDocuments()) {
            for (const auto& member : document->getMembers()) {
                if (auto model = member->asModelDeclaration()) types.emplace(model->getNameWithNamespace("."), model);
            }
        }
        for (const auto& entry : types) writeType(out, *entry.second, files);
    }
    return out.str();
}

}  // namespace Korvo::BundleGen
