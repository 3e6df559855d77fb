/*
 * Reads a bundle's model files by parsing alone, with no analysis, into raw declarations. Files
 * are taken in sorted path order, and each one's namespaces come from the folder it lies in. Types
 * and base classes stay as the lexemes written in the text, so nothing here checks that they
 * exist. The first file with a syntax error ends the read with an exception.
 */
#include "BundleReader.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "korvo.error/Error.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Nodes.h"
#include "korvo.parser/Parser.h"

namespace Korvo::BundleGen {

namespace {

// Keeps a dotted or qualified name as its separate token texts, in source order; no tokens give an
// empty list.
std::vector<std::string> lexemes(const std::vector<Token>& tokens) {
    std::vector<std::string> out;
    out.reserve(tokens.size());
    for (const auto& token : tokens) {
        out.push_back(token.lexeme);
    }
    return out;
}

std::vector<RawParameter> readParameters(const std::vector<ParamPtr>& parameters) {
    std::vector<RawParameter> out;
    for (const auto& parameter : parameters) {
        out.push_back({parameter->getName(), lexemes(parameter->getTypeSegments())});
    }
    return out;
}

// Methods and members go into separate lists, each in declaration order. The namespaces are passed
// in because they come from the file's folder, not from the declaration.
RawModel readModel(const ModelDeclPtr& model, const std::vector<std::string>& namespaces) {
    RawModel raw;
    raw.namespaces = namespaces;
    raw.name = model->getName();
    raw.extendsSegments = lexemes(model->getExtendsSegments());
    for (const auto& member : model->getMembers()) {
        if (auto method = member->asMethodDeclaration()) {
            raw.methods.push_back({method->getName(), method->isStatic(), readParameters(method->getParameters()),
                                   lexemes(method->getReturnTypeSegments())});
            continue;
        }
        auto assignment = member->asVarAssignment();
        // Only a typed single-name line declares a member; a value alone
        // gives an inherited member its default.
        if (!assignment || assignment->getTargetSegments().size() != 1 || !assignment->hasType()) {
            continue;
        }
        raw.members.push_back(
            {assignment->getTargetSegments().front().lexeme, lexemes(assignment->getTypeSegments())});
    }
    return raw;
}

std::string readFile(const std::filesystem::path& path) {
    // Binary mode hands the parser the file's bytes as they are, without newline translation on
    // Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::filesystem::path> modelFiles(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // A config.korvo is left out at any depth, as the file name alone is compared.
        if (entry.is_regular_file() && entry.path().extension() == ".korvo" &&
            entry.path().filename() != "config.korvo") {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no specified order; sorting makes the order of models and operators
    // the same on each run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

RawBundle BundleReader::read(const std::string& bundleName, const std::filesystem::path& root) {
    RawBundle bundle;
    bundle.name = bundleName;
    for (const auto& file : modelFiles(root)) {
        // A new reporter for each file, so the count below concerns this file and the first
        // error's line and column belong to the path in the message.
        ErrorReporter reporter;
        auto document = Parser::parseDocument(readFile(file), file.string(), reporter);
        if (reporter.getErrorCount() > 0) {
            const auto& first = reporter.getErrors().front();
            throw std::runtime_error(file.string() + ":" + std::to_string(first->getLine()) + ":" +
                                     std::to_string(first->getColumn()) + " syntax error " +
                                     std::to_string(first->getErrorCode()));
        }
        // The bundle name comes first, then one part per folder below root: for bundle Physics,
        // Signals/Input.korvo gives {"Physics", "Signals"}. The file's own name adds nothing.
        std::vector<std::string> namespaces{bundleName};
        for (const auto& part : std::filesystem::relative(file.parent_path(), root)) {
            // For a file directly in root the relative path is ".", which must not become a
            // namespace.
            if (part != ".") {
                namespaces.push_back(part.string());
            }
        }
        for (const auto& member : document->getMembers()) {
            if (auto model = member->asModelDeclaration()) {
                bundle.models.push_back(readModel(model, namespaces));
            } else if (auto overload = member->asOperatorOverload()) {
                // An operator stands outside a model, so it is recorded with its file's
                // namespaces; top-level members of other kinds are passed over.
                bundle.operators.push_back({namespaces, overload->getOpToken().lexeme,
                                            readParameters(overload->getParameters()),
                                            lexemes(overload->getReturnTypeSegments())});
            }
        }
    }
    return bundle;
}

}  // namespace Korvo::BundleGen
