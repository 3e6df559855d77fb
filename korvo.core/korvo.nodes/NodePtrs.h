/*
 * Lets code name the tree classes and hold their shared pointers without including the class
 * definitions, so node headers can refer to one another without including each other. An
 * incomplete class is enough to declare, copy, move or destroy one of these pointers, because a
 * shared_ptr fixes its way of deletion when it is created. Calling a member, or converting a
 * derived pointer to a base one, needs the class's own header. NodeVisitor and TopologicalPath are
 * declared here without an alias.
 */
#pragma once
// Forward declarations of the syntax-tree classes and their shared-pointer aliases.

#include <memory>

namespace Korvo {

class Node;
class Type;
class Expression;
class Document;
class ModelDeclaration;
class VarDeclaration;
class VarAssignment;
class MethodDeclaration;
class Parameter;
class OperatorOverload;
class Annotation;
class Import;
class PrimitiveType;
class ArrayType;
class Constant;
class BinaryOp;
class Unary;
class Array;
class MemberAccess;
class Call;
class Indexing;
class NodeVisitor;
class TopologicalPath;

using NodePtr = std::shared_ptr<Node>;
using DocPtr = std::shared_ptr<Document>;
using ModelDeclPtr = std::shared_ptr<ModelDeclaration>;
using VarDeclPtr = std::shared_ptr<VarDeclaration>;
using VarAssignPtr = std::shared_ptr<VarAssignment>;
using MethodDeclPtr = std::shared_ptr<MethodDeclaration>;
using ParamPtr = std::shared_ptr<Parameter>;
using OpOverloadPtr = std::shared_ptr<OperatorOverload>;
using AnnotationPtr = std::shared_ptr<Annotation>;
using ImportPtr = std::shared_ptr<Import>;
using TypePtr = std::shared_ptr<Type>;
using PrimitiveTypePtr = std::shared_ptr<PrimitiveType>;
using ArrayTypePtr = std::shared_ptr<ArrayType>;
using ExprPtr = std::shared_ptr<Expression>;
using ConstantPtr = std::shared_ptr<Constant>;
using BinaryOpPtr = std::shared_ptr<BinaryOp>;
using UnaryPtr = std::shared_ptr<Unary>;
using ArrayPtr = std::shared_ptr<Array>;
using MemberAccessPtr = std::shared_ptr<MemberAccess>;
using CallPtr = std::shared_ptr<Call>;
using IndexingPtr = std::shared_ptr<Indexing>;

}  // namespace Korvo
