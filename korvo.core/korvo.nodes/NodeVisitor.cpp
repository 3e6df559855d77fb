/*
 * Gives each visit operation an empty body, so a node whose kind a visitor does not override is
 * passed over without effect. The bodies do not descend into children either: a visitor that needs
 * the nodes below must reach them from its own overrides. A kind added to the header needs its
 * empty body here too.
 */
#include "korvo.nodes/NodeVisitor.h"

namespace Korvo {

void NodeVisitor::visitDocument(const DocPtr&) {}
void NodeVisitor::visitModelDeclaration(const ModelDeclPtr&) {}
void NodeVisitor::visitVarDeclaration(const VarDeclPtr&) {}
void NodeVisitor::visitVarAssignment(const VarAssignPtr&) {}
void NodeVisitor::visitMethodDeclaration(const MethodDeclPtr&) {}
void NodeVisitor::visitConstant(const ConstantPtr&) {}
void NodeVisitor::visitCall(const CallPtr&) {}
void NodeVisitor::visitMemberAccess(const MemberAccessPtr&) {}
void NodeVisitor::visitArray(const ArrayPtr&) {}
void NodeVisitor::visitUnary(const UnaryPtr&) {}
void NodeVisitor::visitBinaryOp(const BinaryOpPtr&) {}
void NodeVisitor::visitPrimitiveType(const PrimitiveTypePtr&) {}
void NodeVisitor::visitArrayType(const ArrayTypePtr&) {}
void NodeVisitor::visitParameter(const ParamPtr&) {}
void NodeVisitor::visitIndexing(const IndexingPtr&) {}
void NodeVisitor::visitOperatorOverload(const OpOverloadPtr&) {}
void NodeVisitor::visitAnnotation(const AnnotationPtr&) {}
void NodeVisitor::visitImport(const ImportPtr&) {}
NodeVisitor::~NodeVisitor() = default;

}  // namespace Korvo
