/*
 * Gives a syntax-tree node its default behaviour and turns dotted token paths into text. Casts
 * yield null and unbinding does nothing until a concrete class overrides them, so callers can
 * probe a node by testing the cast's result. The path helpers share one joining loop and differ in
 * how many segments they pass to it.
 */
#include "korvo.nodes/Node.h"

namespace Korvo {

DocPtr Node::asDocument() { return nullptr; }
ModelDeclPtr Node::asModelDeclaration() { return nullptr; }
VarDeclPtr Node::asVarDeclaration() { return nullptr; }
VarAssignPtr Node::asVarAssignment() { return nullptr; }
MethodDeclPtr Node::asMethodDeclaration() { return nullptr; }
ParamPtr Node::asParameter() { return nullptr; }
ConstantPtr Node::asConstant() { return nullptr; }
BinaryOpPtr Node::asBinaryOp() { return nullptr; }
UnaryPtr Node::asUnary() { return nullptr; }
ArrayPtr Node::asArray() { return nullptr; }
ArrayTypePtr Node::asArrayType() { return nullptr; }
MemberAccessPtr Node::asMemberAccess() { return nullptr; }
CallPtr Node::asCall() { return nullptr; }
PrimitiveTypePtr Node::asPrimitiveType() { return nullptr; }
TypePtr Node::asType() { return nullptr; }
IndexingPtr Node::asIndexing() { return nullptr; }
OpOverloadPtr Node::asOperatorOverload() { return nullptr; }
AnnotationPtr Node::asAnnotation() { return nullptr; }
ImportPtr Node::asImport() { return nullptr; }

// A class holding links set by analysis must override this, or they stay held.
void Node::unbind() {}

// Tests the stored tag, not asType(), so a new type kind must be added here too.
bool Node::isType() const {
    return nodeType == NodeType::PrimitiveType || nodeType == NodeType::ModelDeclaration ||
           nodeType == NodeType::ArrayType;
}

std::string Node::segmentsAsString(const std::vector<Token>& segments) {
    return segmentsUpToAsString(segments, segments.size());
}

std::string Node::segmentsUpToAsString(const std::vector<Token>& segments, size_t n) {
    std::string text;
    // Clamped to the size: n = 5 on three segments joins three, and n = 0 gives an empty string.
    const size_t count = n < segments.size() ? n : segments.size();
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            text += '.';
        }
        text += segments[i].lexeme;
    }
    return text;
}

std::string Node::segmentsAsStringSkipLast(const std::vector<Token>& segments) {
    // With no segments, size() - 1 would wrap to the largest size_t, so that case returns first; a
    // single segment passes 0 and also gives an empty string.
    return segments.empty() ? std::string() : segmentsUpToAsString(segments, segments.size() - 1);
}

}  // namespace Korvo
