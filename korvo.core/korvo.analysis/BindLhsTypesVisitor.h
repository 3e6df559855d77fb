#pragma once
// Resolves every segment of an assignment's target path to the declaration
// that introduces it, and stores the result as the assignment's target types.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "korvo.error/NoteBudget.h"
#include "korvo.analysis/BaseChainIndex.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/Token.h"

namespace Korvo {

class ErrorReporter;

class BindLhsTypesVisitor : NodeVisitor {
public:
    explicit BindLhsTypesVisitor(std::shared_ptr<ErrorReporter> reporter);

    void bind(DocPtr document);

private:
    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;

    // What the lookups of one assignment's segments share. A lookup of a
    // dotted path longer than every symbol of the models asked is left out:
    // a long target then costs lookups of its last few segments only.
    // One is kept by the visitor and refilled for each assignment, so that
    // its buffers are made once: an assignment is done with it before its
    // nested members are visited.
    struct Segments {
        void reset(const VarAssignment& assignment, std::size_t longestInModel);
        // The length of segments first to last of the complete path, joined by dots.
        std::size_t joinedLength(std::size_t first, std::size_t last) const { return ends[last + 1] - ends[first] - 1; }
        // Records the declaration of the next own segment and its model
        // type, or null, whose symbols have at most the given length.
        void resolve(VarAssignPtr declaration, ModelDeclPtr owner, std::size_t longestInType);

        // Segments first to last of the complete path joined by dots, as a
        // model looks them up; a range past the last segment ends at it.
        // The text is written into one buffer, so that a lookup allocates
        // nothing: it stays valid until the next call.
        const std::string& text(std::size_t first, std::size_t last) const;

        // The lexemes of the complete path, joined by dots: the segments of
        // the enclosing assignments' targets, outermost first, then its own.
        std::string joined;
        std::size_t count = 0;          // the number of segments of the complete path
        std::vector<std::size_t> ends;  // the text length of each leading run of the segments, with a dot after each
        std::size_t ownStart = 0;       // the position of the first own segment in the complete path
        std::size_t longestInModel = 0; // the longest symbol of the model and its bases
        std::vector<VarAssignPtr> resolved;
        std::vector<ModelDeclPtr> owners;     // the model type of each resolved segment, or null
        std::vector<std::size_t> longestInOwner;
        std::size_t longestInOwners = 0;
        std::vector<const VarAssignment*> chain;  // the assignment and those enclosing it, outermost first
        mutable std::string lookedUp;             // the last text asked for
    };

    // The declaration of own segment i, or null.
    VarAssignPtr resolveSegment(const VarAssignment& assignment, const ModelDeclPtr& model, const Segments& segments,
                                std::size_t i);
    // False, with 20005 reported, when an `is` at segment i shadows a member
    // of the enclosing type with a type that does not extend the member's.
    bool isWithinInheritedType(VarAssignment& assignment, const Segments& segments, std::size_t i);
    VarAssignPtr resolveThroughEnclosing(const Segments& segments, std::size_t c);
    // 20002 at segment i of the target, with a note naming the model that
    // lacks it (or the colon forgotten on the line before).
    void reportNotFound(const VarAssignment& assignment, std::size_t i, const ModelDeclaration& model,
                        const Segments& segments);
    void visitNested(const VarAssignPtr& assignment);
    // How many leading own segments resolve as they did for the assignment
    // bound before, whose resolutions are copied into `segments`.
    std::size_t reusePrevious(const ModelDeclPtr& model, Segments& segments) const;
    // Keeps the segments just resolved for the next assignment to reuse.
    void keepAsPrevious(const ModelDeclPtr& model);

    // The longest symbol of the model and its bases, or 0 without a model.
    std::size_t longestSymbol(const ModelDeclPtr& model) { return model ? newSymbols.longestSymbol(*model) : 0; }

    std::shared_ptr<ErrorReporter> reporter;
    BaseChainIndex newSymbols{BaseChainIndex::Table::NewSymbols};
    BaseChainIndex extendedSymbols{BaseChainIndex::Table::ExtendedSymbols};
    ModelDeclPtr currentModel;
    std::vector<VarAssignPtr> enclosingDeclarations;
    Segments scratch;
    // The segments of the assignment bound before, with the model and the
    // enclosing declarations they were resolved in. A segment that is not
    // the last of its path resolves by lookups alone, which depend on the
    // model, the enclosing declarations and the text up to the segment: the
    // members of one model mostly repeat the leading segments of the one
    // before (a.pose.position.x, then .y and .z), and those are resolved
    // once. The model is held so that its address stays its own.
    Segments previous;
    ModelDeclPtr previousModel;
    std::vector<const VarAssignment*> previousEnclosing;
    NoteBudget searches;
};

}  // namespace Korvo
