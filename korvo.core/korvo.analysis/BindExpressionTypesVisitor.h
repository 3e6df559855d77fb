#pragma once
// The typing pass: gives every expression of a document its static type,
// binds the member, method or operator overload an expression names, and
// reports what does not fit.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvo.error/NoteBudget.h"
#include "korvo.analysis/BaseChainIndex.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Token.h"

namespace Korvo {

class Document;
class ErrorReporter;
class PrimitiveType;
class TopologicalPath;
class Type;
class MethodDeclaration;

namespace Analysis {
class AnalysisContext;
}

class BindExpressionTypesVisitor : private NodeVisitor {
public:
    BindExpressionTypesVisitor(std::shared_ptr<Analysis::AnalysisContext> context,
                               std::shared_ptr<ErrorReporter> reporter);

    void bind(std::shared_ptr<Document> document);
    void bind(std::shared_ptr<ModelDeclaration> model);
    void bind(std::shared_ptr<VarAssignment> assignment);

    void reportError(unsigned long code, const Token& a, const Token& b);
    void reportError(unsigned long code, const std::vector<Token>& tokens);
    void reportError(unsigned long code, const Token& token);
    void reportError(unsigned long code, unsigned long line, unsigned long column);
    // The same as reportError at the token, with a note under the message.
    void reportWithNote(unsigned long code, const Token& token, const std::string& note);
    void reportWithNote(unsigned long code, unsigned long line, unsigned long column, const std::string& note);

private:
    // The context's reporter where it has one, else the visitor's own.
    ErrorReporter& errorTarget() const;
    void visitDocument(const std::shared_ptr<Document>& document) override;
    void visitModelDeclaration(const std::shared_ptr<ModelDeclaration>& model) override;
    void visitVarAssignment(const std::shared_ptr<VarAssignment>& assignment) override;
    void visitConstant(const ConstantPtr& constant) override;
    void visitCall(const CallPtr& call) override;
    void visitMemberAccess(const MemberAccessPtr& access) override;
    void visitArray(const ArrayPtr& array) override;
    void visitUnary(const UnaryPtr& unary) override;
    void visitBinaryOp(const BinaryOpPtr& op) override;
    void visitIndexing(const IndexingPtr& indexing) override;
    void typeBinaryOp(BinaryOp& op);
    void visitAnnotation(const std::shared_ptr<Annotation>& annotation) override;

    void enterPath(const NodePtr& node);
    std::shared_ptr<Type> thisType() const;
    std::shared_ptr<ModelDeclaration> enclosingModel() const;
    void typeIdentifier(const ConstantPtr& constant);
    bool bindStaticCall(const CallPtr& call);
    void bindMethod(const CallPtr& call, const std::shared_ptr<MethodDeclaration>& method);
    void checkArgumentCount(const CallPtr& call, const std::shared_ptr<MethodDeclaration>& method);
    void checkArguments(const CallPtr& call, const std::shared_ptr<MethodDeclaration>& method);
    // Whether the assignment is extended in a base model; fixed during typing,
    // so asked once per assignment even when bases are typed many times.
    bool isExtended(const VarAssignPtr& assignment);
    std::shared_ptr<Type> builtinBinaryType(TokenType op, const std::shared_ptr<PrimitiveType>& lhs,
                                            const std::shared_ptr<PrimitiveType>& rhs) const;

    std::shared_ptr<ErrorReporter> reporter;
    std::shared_ptr<Analysis::AnalysisContext> context;
    NoteBudget searches;
    std::shared_ptr<Document> currentDocument;
    std::shared_ptr<TopologicalPath> currentPath;
    std::shared_ptr<PrimitiveType> realType;
    std::shared_ptr<PrimitiveType> stringType;
    std::shared_ptr<PrimitiveType> boolType;
    std::shared_ptr<PrimitiveType> intType;
    std::unordered_map<const VarAssignment*, bool> extendedAssignments;
    // Whether the last base asked about, or one of its bases, extends any
    // symbol: in a chain that extends none no member is extended, and the
    // members of one model share their base.
    ModelDeclPtr lastBase;
    bool lastBaseExtends = false;
    BaseChainIndex extendedChains;
    // How often each model stands on the current path; a second entry is a loop.
    std::unordered_map<const ModelDeclaration*, std::size_t> modelsOnPath;

    // A model's members are typed again for every model that extends it,
    // with the same results: "this" is the model itself, its document is its
    // own, and what the first typing rejected is skipped after. So a model
    // whose chain of bases was typed once is not typed again; what typing it
    // again would have done is done instead: the reports that leave their
    // node valid are made again, and the current document becomes the one
    // its typing left.
    struct Report {
        unsigned long code;
        unsigned long line;
        unsigned long column;
        std::string sourceId;
        std::string note;
    };
    struct TypedModel {
        std::vector<Report> repeated;  // made while its own annotations and members were typed
        bool chainRepeats = false;     // whether it or a base has reports to make again
        std::shared_ptr<Document> documentLeft;
    };
    // Types the model's annotations and members, keeping the reports to make again.
    void typeModelBody(const ModelDeclPtr& model);
    // A report that leaves its node valid, made again at every later typing.
    void reportAgainEachTime(unsigned long code, const Token& token, const std::string& note);
    // Makes again what typing the model and its bases again would report.
    void repeatTyping(const ModelDeclaration& model);
    std::unordered_map<const ModelDeclaration*, TypedModel> typedModels;
    // Keeps the model, its body and bases just typed, as typed.
    std::unordered_map<const ModelDeclaration*, TypedModel>::iterator keepTyped(const ModelDeclaration& model);
    // The models whose bodies are being typed, innermost last, and the
    // reports to make again gathered for each so far.
    std::vector<const ModelDeclaration*> bodiesBeingTyped;
    std::unordered_map<const ModelDeclaration*, std::vector<Report>> repeatedOf;
};

}  // namespace Korvo
