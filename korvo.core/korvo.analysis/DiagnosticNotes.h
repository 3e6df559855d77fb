#pragma once
// The texts of the notes that analysis errors carry: what was not found,
// with the nearest names in scope, a method's prototype, where a name was
// first defined, and a header whose colon was forgotten. Each is asked only
// where its error is reported.

#include <memory>
#include <string>
#include <vector>

#include "korvo.nodes/Token.h"
#include "korvo.nodes/TokenPath.h"

namespace Korvo {

class Document;
class MethodDeclaration;
class ModelDeclaration;
class Node;
class Type;
class VarAssignment;

namespace Analysis {
class AnalysisContext;
}

class DiagnosticNotes {
public:
    // Each names what was not found; with `suggest`, "; did you mean ...?"
    // follows where a name in scope is close.
    // "no type "X" is known here", over the types the document sees (those
    // of every bundle and of the models loaded).
    static std::string unknownType(Analysis::AnalysisContext& context, Document& from, const TokenPath& written,
                                   bool suggest);
    // "Owner has no member "x"", over its members and its bases'.
    static std::string unknownMember(const ModelDeclaration& owner, const std::string& member, bool suggest);
    // "Owner has no (static) method "f"", over its methods and its bases'.
    static std::string unknownMethod(const ModelDeclaration& owner, const std::string& method, bool wantStatic,
                                     bool suggest);
    // "no member or variable "x" here", over the enclosing model's members
    // and the document's own names (either may be null).
    static std::string unknownName(const ModelDeclaration* enclosing, const Document* document,
                                   const std::string& name, bool suggest);
    // "Math.Vec3.fromXYZ(x: Real, y: Real, z: Real) -> Math.Vec3".
    static std::string prototype(const MethodDeclaration& method);
    // The display name of a type, "nothing" for none.
    static std::string typeName(const std::shared_ptr<Type>& type);
    // "line 6" for a place in the record's own source, else "<source>:6".
    static std::string place(const Token& token, const std::string& sourceId, const std::string& recordSourceId);

    // "did you forget ':' at the end of line N?" when `member` stands right of
    // the column of the member before it among `siblings`, which is a bare
    // declaration on an earlier line (no value, no block); empty otherwise.
    static std::string forgottenColon(const std::vector<std::shared_ptr<VarAssignment>>& siblings,
                                      const VarAssignment& member);
    static std::string forgottenColon(const std::vector<std::shared_ptr<Node>>& siblings, const VarAssignment& member);
};

}  // namespace Korvo
