/*
 * Walks a document's members and the blocks nested under them, and marks in the owning model the
 * path each nested declaration adds to: its complete target path without the last segment, so a
 * declaration completing to a.b.c records a.b.
 */
#include "korvo.analysis/BindExtendedSymbolsVisitor.h"

#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

void BindExtendedSymbolsVisitor::bind(const DocPtr& document) {
    if (document)
        document->accept(*this);
}

void BindExtendedSymbolsVisitor::visitDocument(const DocPtr& document) {
    for (const auto& member : document->getMembers())
        member->accept(*this);
}

void BindExtendedSymbolsVisitor::visitModelDeclaration(const ModelDeclPtr& model) {
    for (const auto& member : model->getMembers())
        member->accept(*this);
}

void BindExtendedSymbolsVisitor::visitVarAssignment(const VarAssignPtr& assignment) {
    // Rejected declarations still in the tree leave their record too.
    if (assignment->isNestedDeclaration())
        if (auto owner = assignment->getOwningModel())
            owner->setIsExtendedSymbol(assignment->completeTargetSegmentsAsStringSkipLast());
    // Descends even when nothing was recorded here, since deeper blocks can hold nested
    // declarations.
    for (const auto& member : assignment->getMembers())
        member->accept(*this);
}

}  // namespace Korvo
