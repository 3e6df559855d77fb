#include "korvo.analysis/BindOwningModelAndDocumentVisitor.h"

#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/OperatorOverload.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

void BindOwningModelAndDocumentVisitor::bind(const DocPtr& document) {
    if (document)
        document->accept(*this);
}

void BindOwningModelAndDocumentVisitor::visitDocument(const DocPtr& document) {
    currentDocument = document;
    for (const auto& member : document->getMembers()) {
        if (auto model = member->asModelDeclaration()) {
            model->setOwningDocument(currentDocument);
            model->accept(*this);
        } else if (auto assignment = member->asVarAssignment()) {
            // Top-level variables are not descended into: their blocks keep no owners.
            assignment->setOwningDocument(currentDocument);
        } else if (auto overload = member->asOperatorOverload()) {
            overload->setOwningDocument(currentDocument);
        }
    }
    currentDocument = nullptr;
}

void BindOwningModelAndDocumentVisitor::visitModelDeclaration(const ModelDeclPtr& model) {
    currentModel = model;
    for (const auto& member : model->getMembers())
        member->accept(*this);
    for (const auto& annotation : model->getAnnotations()) {
        annotation->setOwningDocument(currentDocument);
        annotation->setOwningModel(currentModel);
    }
    currentModel = nullptr;
}

void BindOwningModelAndDocumentVisitor::visitMethodDeclaration(const MethodDeclPtr& method) {
    method->setOwningModel(currentModel);
}

void BindOwningModelAndDocumentVisitor::visitVarAssignment(const VarAssignPtr& assignment) {
    if (currentDocument)
        assignment->setOwningDocument(currentDocument);
    if (currentModel)
        assignment->setOwningModel(currentModel);
    if (!enclosingDeclarations.empty())
        assignment->setOwningDeclaration(enclosingDeclarations.back());
    enclosingDeclarations.push_back(assignment);
    for (const auto& annotation : assignment->getAnnotations()) {
        annotation->setOwningDocument(currentDocument);
        annotation->setOwningModel(currentModel);
        annotation->setOwningDeclaration(assignment);
    }
    for (const auto& member : assignment->getMembers())
        member->accept(*this);
    enclosingDeclarations.pop_back();
}

}  // namespace Korvo
