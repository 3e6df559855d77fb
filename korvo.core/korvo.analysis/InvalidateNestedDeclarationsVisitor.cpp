/*
 * Walks a document's members, descends through models and assignments, and for each assignment
 * that counts as a nested declaration reports an error and marks it invalid. validate is the entry
 * point and does nothing for a null document. Nodes are only marked here, not taken out of their
 * parents.
 */
#include "korvo.analysis/InvalidateNestedDeclarationsVisitor.h"

#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

InvalidateNestedDeclarationsVisitor::InvalidateNestedDeclarationsVisitor(std::shared_ptr<ErrorReporter> reporter)
    : reporter(std::move(reporter)) {}

void InvalidateNestedDeclarationsVisitor::validate(const DocPtr& document) {
    if (document)
        document->accept(*this);
}

void InvalidateNestedDeclarationsVisitor::visitDocument(const DocPtr& document) {
    for (const auto& member : document->getMembers())
        member->accept(*this);
}

void InvalidateNestedDeclarationsVisitor::visitModelDeclaration(const ModelDeclPtr& model) {
    for (const auto& member : model->getMembers())
        member->accept(*this);
}

void InvalidateNestedDeclarationsVisitor::visitVarAssignment(const VarAssignPtr& assignment) {
    if (assignment->isNestedDeclaration()) {
        // The error points at the first segment of the target, so a nested declaration must have
        // at least one segment.
        const auto& first = assignment->getTargetSegments().front();
        // An assignment may have no owning model; the error then carries an empty source id.
        auto model = assignment->getOwningModel();
        reporter->reportError(Error::create(SemanticError::NestedDeclaration, first.line, first.column,
                                            model ? model->getSourceIdOrDefault() : std::string()));
        assignment->setValid(false);
    }
    // Declarations inside a rejected one are reported too.
    for (const auto& annotation : assignment->getAnnotations())
        annotation->accept(*this);
    for (const auto& member : assignment->getMembers())
        member->accept(*this);
}

}  // namespace Korvo
