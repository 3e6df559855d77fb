#pragma once
// One member line: a dotted target, an optional "is"/"becomes" type, and a
// value or a nested block of assignments, plus annotations.

#include "korvo.nodes/Node.h"
#include "korvo.nodes/PackedToken.h"
#include "korvo.nodes/TokenPath.h"
#include "korvo.utils/OnDemand.h"

namespace Korvo {

class VarAssignment : public Node, public std::enable_shared_from_this<VarAssignment> {
public:
    static VarAssignPtr create(TokenPath targetSegments, const Token& typeModifier, TokenPath typeSegments,
                               std::vector<AnnotationPtr> annotations, std::vector<VarAssignPtr> members,
                               ExprPtr value);
    VarAssignment(CreateKey, TokenPath targetSegments, const Token& typeModifier, TokenPath typeSegments,
                  std::vector<AnnotationPtr> annotations, std::vector<VarAssignPtr> members, ExprPtr value);

    VarAssignPtr asVarAssignment() override;
    void accept(NodeVisitor& visitor) override;
    void unbind() override;
    ~VarAssignment() override;

    const TokenPath& getTargetSegments() const { return targetSegments; }
    Token getTypeModifier() const { return typeModifier.get(); }
    TokenType getTypeModifierType() const { return typeModifier.type(); }
    const TokenPath& getTypeSegments() const { return typeSegments; }
    TypePtr getType() const { return bound ? bound->type : nullptr; }
    void setType(TypePtr type) { Internal::madeOnDemand(bound).type = std::move(type); }
    const std::vector<AnnotationPtr>& getAnnotations() const {
        return Internal::fieldOrEmpty(parts, &Block::annotations);
    }
    void appendToAnnotations(AnnotationPtr annotation);
    const std::vector<VarAssignPtr>& getMembers() const { return Internal::fieldOrEmpty(parts, &Block::members); }
    void appendToMembers(VarAssignPtr member);
    ExprPtr getValue() const { return value; }
    const ExprPtr& valueRef() const { return value; }
    void setValue(ExprPtr expression) { value = std::move(expression); }
    DocPtr getOwningDocument() const { return bound ? bound->owningDocument : nullptr; }
    void setOwningDocument(DocPtr document) { Internal::madeOnDemand(bound).owningDocument = std::move(document); }
    ModelDeclPtr getOwningModel() const { return bound ? bound->owningModel : nullptr; }
    void setOwningModel(ModelDeclPtr model) { Internal::madeOnDemand(bound).owningModel = std::move(model); }
    VarAssignPtr getOwningDeclaration() const { return bound ? bound->owningDeclaration : nullptr; }
    void setOwningDeclaration(VarAssignPtr declaration) {
        Internal::madeOnDemand(bound).owningDeclaration = std::move(declaration);
    }

    bool hasType() const { return !typeSegments.empty(); }
    bool isRootVarDeclaration() const { return !owningModel(); }
    bool isFormerVarDeclaration() const;
    bool isNestedDeclaration() const;
    std::string getSourceIdOrDefault() const;
    std::string targetSegmentsAsString() const;
    std::string targetSegmentsAsStringSkipLast() const;
    std::string targetSegmentsUpToAsString(size_t n) const;
    std::string typeSegmentsAsString() const;

    // The target path with those of all enclosing assignments, outermost first.
    void collectCompleteTargetSegments(std::vector<Token>& out) const;
    std::vector<Token> getCompleteTargetSegments() const;
    // The enclosing assignments, outermost first, this one last.
    std::vector<const VarAssignment*> enclosingChain() const;
    // The same chain into a list the caller keeps, so that a caller asking for
    // the chain of every assignment makes the list once.
    void enclosingChainInto(std::vector<const VarAssignment*>& chain) const;
    std::string completeTargetSegmentsAsString() const;
    std::string completeTargetSegmentsAsStringSkipLast() const;

    // The declarations the target segments resolve to (set by analysis).
    const std::vector<VarAssignPtr>& getTargetTypes() const {
        return Internal::fieldOrEmpty(bound, &Bound::targetTypes);
    }
    void setTargetTypes(const std::vector<VarAssignPtr>& types) { Internal::madeOnDemand(bound).targetTypes = types; }
    void collectCompleteTargetTypes(std::vector<VarAssignPtr>& out) const;
    std::vector<VarAssignPtr> getCompleteTargetTypes() const;
    TypePtr getResolvedType() const;
    // Whether a base model of the owning model extends this variable.
    bool isExtended() const;
    // Namespace-qualified name of a top-level variable; empty otherwise.
    std::string getNameWithNamespace(const std::string& separator) const;

private:
    // Annotations and a nested block, which most assignments do without:
    // kept apart, made when the first one comes.
    struct Block {
        std::vector<AnnotationPtr> annotations;
        std::vector<VarAssignPtr> members;
    };

    // What analysis binds: owners, types and the declarations of the target.
    // A parsed tree has none of it; made on the first binding.
    struct Bound {
        DocPtr owningDocument;
        ModelDeclPtr owningModel;
        VarAssignPtr owningDeclaration;
        std::vector<VarAssignPtr> targetTypes;
        TypePtr type;
    };

    const ModelDeclaration* owningModel() const { return bound ? bound->owningModel.get() : nullptr; }
    const VarAssignment* owningDeclaration() const { return bound ? bound->owningDeclaration.get() : nullptr; }
    const Document* owningDocument() const { return bound ? bound->owningDocument.get() : nullptr; }

    TokenPath targetSegments;
    PackedToken typeModifier;
    TokenPath typeSegments;
    std::unique_ptr<Block> parts;
    ExprPtr value;
    std::unique_ptr<Bound> bound;
};

}  // namespace Korvo
