// Where the mapper's engine-layer errors point in the model text.

#include <spdlog/spdlog.h>

#include "bundles/Physics3D/Physics3D.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.utils/Files.h"
#include "korvo.zan/KorvoToZanMapper.h"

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

}  // namespace

void KorvoToZanMapper::report(unsigned long code, std::size_t line, std::size_t column,
                              const std::optional<std::string>& parameter) {
    if (parameter) {
        error_reporter->reportError(Korvo::StringParameterError::create(code, line, column, source_id, *parameter));
    } else {
        error_reporter->reportError(Korvo::Error::create(code, line, column, source_id));
    }
}

void KorvoToZanMapper::reportAtDeclaration(unsigned long code, const Korvo::Core::Object& object) {
    Korvo::Token token;
    if (auto type = object.getType()) {
        token = type->getNameToken();
    }
    report(code, token.line, token.column);
}

void KorvoToZanMapper::reportAtMember(unsigned long code, const Korvo::Core::Object& object,
                                      const std::optional<std::string>& parameter) {
    const std::string key = Korvo::Internal::split(object.getName(), ".").back();
    auto owner = object.getOwner();
    Korvo::Token token = memberToken(findAssignment(owner ? owner->getType() : nullptr, key));
    report(code, token.line, token.column, parameter);
}

void KorvoToZanMapper::reportAtOwnMember(unsigned long code, const Korvo::Core::Object& object,
                                         const std::string& member) {
    Korvo::Token token = memberToken(findAssignment(object.getType(), member));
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
