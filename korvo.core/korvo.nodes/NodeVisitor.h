/*
 * Lets an operation over the tree live outside the node classes. A node's accept, as in Parameter
 * or OperatorOverload, calls the operation for its own kind and passes a shared pointer to itself,
 * so the visitor receives the concrete class without a cast. The pointer arrives by const
 * reference, so a visitor that keeps the node must copy it.
 */
#pragma once
// Double-dispatch visitor over syntax-tree nodes; every operation does nothing
// by default, so a visitor overrides only the kinds it cares about.

#include "korvo.nodes/NodePtrs.h"

namespace Korvo {

class NodeVisitor {
public:
    virtual void visitDocument(const DocPtr& node);
    virtual void visitModelDeclaration(const ModelDeclPtr& node);
    virtual void visitVarDeclaration(const VarDeclPtr& node);
    virtual void visitVarAssignment(const VarAssignPtr& node);
    virtual void visitMethodDeclaration(const MethodDeclPtr& node);
    virtual void visitConstant(const ConstantPtr& node);
    virtual void visitCall(const CallPtr& node);
    virtual void visitMemberAccess(const MemberAccessPtr& node);
    virtual void visitArray(const ArrayPtr& node);
    virtual void visitUnary(const UnaryPtr& node);
    virtual void visitBinaryOp(const BinaryOpPtr& node);
    virtual void visitPrimitiveType(const PrimitiveTypePtr& node);
    virtual void visitArrayType(const ArrayTypePtr& node);
    virtual void visitParameter(const ParamPtr& node);
    virtual void visitIndexing(const IndexingPtr& node);
    virtual void visitOperatorOverload(const OpOverloadPtr& node);
    virtual void visitAnnotation(const AnnotationPtr& node);
    virtual void visitImport(const ImportPtr& node);
    // Virtual, so that deleting a visitor through a NodeVisitor pointer also runs the derived
    // destructor.
    virtual ~NodeVisitor();
};

}  // namespace Korvo
