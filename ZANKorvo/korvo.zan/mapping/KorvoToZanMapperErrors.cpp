// Where the mapper's engine-layer errors point in the model text.

#include <filesystem>
#include <system_error>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "bundles/Physics3D/Physics3D.h"
#include "korvo.error/ErrorNote.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Import.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.utils/Files.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"

namespace KorvoZan {

namespace {

// The assignment that declares `member` in the model or its bases, or null
// when there is none (or the member found is a method).
Korvo::VarAssignPtr findAssignment(const Korvo::ModelDeclPtr& model, const std::string& member) {
    if (!model) {
        return nullptr;
    }
    auto node = model->findFirstMember(member);
    if (!node || !node->isVarAssignment()) {
        return nullptr;
    }
    auto assignment = node->asVarAssignment();
    return assignment && !assignment->getTargetSegments().empty() ? assignment : nullptr;
}

// The position of the member's own name: the last segment of its target.
Korvo::Token memberToken(const Korvo::VarAssignPtr& assignment) {
    return assignment ? assignment->getTargetSegments().back() : Korvo::Token();
}

std::string keyOf(const Korvo::Core::Object& object) { return Korvo::Internal::split(object.getName(), ".").back(); }

// The document the model was loaded from: that of the topmost owner's model.
Korvo::DocPtr loadedDocument(const Korvo::Core::Object& object) {
    std::shared_ptr<Korvo::Core::Object> top;
    for (auto owner = object.getOwner(); owner; owner = owner->getOwner()) {
        top = owner;
    }
    auto model = (top ? *top : object).getType();
    return model ? model->getOwningDocument() : nullptr;
}

bool isIn(const Korvo::DocPtr& document, const Korvo::ModelDeclPtr& model) {
    return document && model && model->getOwningDocument() == document;
}

bool isIn(const Korvo::DocPtr& document, const Korvo::VarAssignPtr& assignment) {
    auto model = assignment ? assignment->getOwningModel() : nullptr;
    return isIn(document, model);
}

// The assignment written for the member path among `assignments`, nested
// blocks and dotted targets alike: a target that begins the path leads into
// its block for the rest.
Korvo::VarAssignPtr findWritten(const std::vector<Korvo::VarAssignPtr>& assignments,
                                const std::vector<std::string>& path, std::size_t from) {
    for (const auto& assignment : assignments) {
        const auto& target = assignment->getTargetSegments();
        if (target.size() > path.size() - from) {
            continue;
        }
        std::size_t i = 0;
        while (i < target.size() && target.lexeme(i) == path[from + i]) {
            ++i;
        }
        if (i < target.size()) {
            continue;
        }
        if (from + i == path.size()) {
            return assignment;
        }
        if (auto nested = findWritten(assignment->getMembers(), path, from + i)) {
            return nested;
        }
    }
    return nullptr;
}

// The member path as written in the model or in those of its bases that the
// document holds.
Korvo::VarAssignPtr findWritten(Korvo::ModelDeclPtr model, const std::vector<std::string>& path,
                                const Korvo::DocPtr& document) {
    for (; isIn(document, model); model = model->getExtends()) {
        std::vector<Korvo::VarAssignPtr> assignments;
        for (const auto& member : model->getMembers()) {
            if (auto assignment = member->asVarAssignment()) {
                assignments.push_back(assignment);
            }
        }
        if (auto found = findWritten(assignments, path, 0)) {
            return found;
        }
    }
    return nullptr;
}

// Where the loaded document writes the object, or its member `member`: the
// assignment of the member path from the nearest owner whose model the
// document holds, so that an object declared inline under a standard type
// is found where the user wrote it. An empty token when it is nowhere.
Korvo::Token writtenPosition(const Korvo::Core::Object& object, const std::optional<std::string>& member) {
    const auto document = loadedDocument(object);
    std::vector<std::string> path;
    if (member) {
        path.push_back(*member);
    }
    std::shared_ptr<Korvo::Core::Object> keep;
    for (const Korvo::Core::Object* current = &object; current;) {
        if (!path.empty()) {
            if (auto found = findWritten(current->getType(), path, document)) {
                return memberToken(found);
            }
        }
        keep = current->getOwner();
        if (!keep) {
            break;
        }
        path.insert(path.begin(), keyOf(*current));
        current = keep.get();
    }
    return member ? writtenPosition(object, std::nullopt) : Korvo::Token();
}

Korvo::Token writtenPositionOr(const Korvo::Core::Object& object, const std::optional<std::string>& member,
                               const Korvo::Token& otherwise) {
    const Korvo::Token written = writtenPosition(object, member);
    return written.line != 0 ? written : otherwise;
}

}  // namespace

void KorvoToZanMapper::report(unsigned long code, std::size_t line, std::size_t column,
                              const std::optional<std::string>& parameter,
                              const std::optional<Korvo::ErrorNote>& note) {
    auto record = parameter ? Korvo::StringParameterError::create(code, line, column, source_id, *parameter)
                            : Korvo::Error::create(code, line, column, source_id);
    if (note) {
        record = Korvo::ErrorNote::attach(std::move(record), *note);
    }
    error_reporter->reportError(std::move(record));
}

std::optional<Korvo::ErrorNote> KorvoToZanMapper::noteAtValue(const Korvo::Core::Object& object,
                                                              const std::string& member,
                                                              const std::string& text) const {
    auto assignment = findValueText(object, member);
    if (!assignment) {
        return std::nullopt;
    }
    const Korvo::Token token = memberToken(assignment);
    // The loaded text goes by the name the load was given, as the records do.
    auto document = assignment->getOwningDocument();
    const auto loaded = loadedDocument(object);
    const bool ownText = !document || (loaded && document->getSourceId() == loaded->getSourceId());
    return Korvo::ErrorNote(text, token.line, token.column, ownText ? source_id : document->getSourceId());
}

// Each rule keeps its own position where the loaded document holds it; a
// declaration or member that only another file holds (a bundle's, say)
// gives way to the place where the loaded document writes the object, when
// it does.
std::optional<Korvo::ErrorNote> KorvoToZanMapper::missingMeshNote(const Korvo::Core::Object& mesh,
                                                                  const std::string& path) const {
    namespace fs = std::filesystem;
    std::error_code failed;
    if (fs::exists(path, failed)) {
        return std::nullopt;
    }
    auto assignment = findValueText(mesh, "path");
    const Korvo::Token at = memberToken(assignment);
    // A robot description's members stand at the import that brought them in.
    if (const auto document = loadedDocument(mesh); document && assignment && at.line != 0) {
        for (const auto& import : document->findImports()) {
            const Korvo::Token importAt = import->getPathToken();
            const fs::path file = import->getPath();
            if (importAt.line != at.line || importAt.column != at.column || file.extension() != ".urdf") {
                continue;
            }
            const fs::path folder = fs::absolute(file, failed).parent_path();
            const fs::path written = fs::path(path).lexically_relative(folder);
            const bool inFolder = !written.empty() && *written.begin() != "..";
            auto link = mesh.getOwner();
            const std::string linkName = link ? Korvo::Internal::split(link->getName(), ".").back() : std::string();
            return Korvo::ErrorNote(
                fmt::format("{} gives link {} the mesh \"{}\"{}, and no such file exists", file.generic_string(),
                            linkName, inFolder ? written.generic_string() : path,
                            inFolder ? ", which is taken relative to its folder " + folder.generic_string()
                                     : std::string()),
                at.line, at.column, source_id);
        }
    }
    auto note = noteAtValue(mesh, "path", fmt::format("{}.path is set here to {}, and no such file exists",
                                                      mesh.getName(), path));
    return note;
}

void KorvoToZanMapper::reportAtDeclaration(unsigned long code, const Korvo::Core::Object& object,
                                           const std::optional<Korvo::ErrorNote>& note) {
    auto type = object.getType();
    const Korvo::Token declared = type ? type->getNameToken() : Korvo::Token();
    const bool inPlace = isIn(loadedDocument(object), type) || !object.getOwner();
    const Korvo::Token token = inPlace ? declared : writtenPositionOr(object, std::nullopt, declared);
    report(code, token.line, token.column, std::nullopt, note);
}

void KorvoToZanMapper::reportAtMember(unsigned long code, const Korvo::Core::Object& object,
                                      const std::optional<std::string>& parameter,
                                      const std::optional<Korvo::ErrorNote>& note) {
    auto owner = object.getOwner();
    auto assignment = findAssignment(owner ? owner->getType() : nullptr, keyOf(object));
    const Korvo::Token token = isIn(loadedDocument(object), assignment)
                                   ? memberToken(assignment)
                                   : writtenPositionOr(object, std::nullopt, memberToken(assignment));
    report(code, token.line, token.column, parameter, note);
}

void KorvoToZanMapper::reportAtOwnMember(unsigned long code, const Korvo::Core::Object& object,
                                         const std::string& member) {
    auto assignment = findAssignment(object.getType(), member);
    const Korvo::Token token = isIn(loadedDocument(object), assignment)
                                   ? memberToken(assignment)
                                   : writtenPositionOr(object, member, memberToken(assignment));
    report(code, token.line, token.column);
}

void KorvoToZanMapper::reportErrorFromKey(const std::string& key, unsigned long code,
                                          const Korvo::Physics3D::System& system) {
    auto model = system.getType();
    auto assignment = findAssignment(model, key);
    const std::string modelName = model ? model->getNameWithNamespace(".") : std::string();
    if (!assignment) {
        SPDLOG_ERROR("Invalid key {} for {}", key, modelName);
        return;
    }
    Korvo::Token token = memberToken(assignment);
    // The source is the document that declares the member, which may be the
    // file of a base model.
    auto owningModel = assignment->getOwningModel();
    auto document = owningModel ? owningModel->getOwningDocument() : nullptr;
    const std::string source = document ? document->getSourceId() : modelName;
    error_reporter->reportError(Korvo::Error::create(code, token.line, token.column, source));
}

}  // namespace KorvoZan
