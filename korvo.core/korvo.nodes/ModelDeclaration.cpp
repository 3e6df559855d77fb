/*
 * Answers what a model contains, counting what it takes over from its bases. Most queries run
 * through walkBaseChain, which starts at the model itself and goes up through extends, so the
 * nearest match wins and a callback returning true ends the search. Results of analysis, such as
 * symbol tables, sorted paths and the index of typed members, live in a record made when first
 * needed; const queries treat a missing record as empty tables. Methods that change the member
 * list must call membersChanged, or ownTypedMember would answer from an old index. Emptiness is
 * judged separately, across bases and member types, with a stack of its own.
 */
#include "korvo.nodes/ModelDeclaration.h"

#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.utils/Files.h"
#include "korvo.utils/OnDemand.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Every walk up the base chain stops at a model it has already seen: a model
// may name itself as its base (directly or through others). Analysis reports
// such a cycle; the queries here only have to end.

namespace Korvo {

namespace {

// Name under which findFirstMember and its variants compare a member.
bool nameMatches(const NodePtr& member, const std::string& name) {
    if (!member) {
        return false;
    }
    if (member->isVarAssignment()) {
        // The last segment counts here: an assignment to a.b.c is found under c, not under a.
        const auto& segments = static_cast<const VarAssignment*>(member.get())->getTargetSegments();
        return !segments.empty() && segments.lexeme(segments.size() - 1) == name;
    }
    if (member->isMethodDeclaration()) {
        return static_cast<const MethodDeclaration*>(member.get())->getName() == name;
    }
    return false;
}

// The outer name of a member: a former variable declaration's single
// segment or a method's name; false for every other member.
bool outerName(const NodePtr& member, std::string& key) {
    if (!member) {
        return false;
    }
    if (member->isVarAssignment()) {
        const auto* var = static_cast<const VarAssignment*>(member.get());
        // An ordinary assignment changes something declared elsewhere, so it gives no outer name.
        if (!var->isFormerVarDeclaration()) {
            return false;
        }
        key = var->getTargetSegments().lexeme(0);
        return true;
    }
    if (member->isMethodDeclaration()) {
        key = static_cast<const MethodDeclaration*>(member.get())->getName();
        return true;
    }
    return false;
}

// isEmpty with judgements kept across the models judged, so that shared
// member types are judged once and a model met again while it is being
// judged (a cycle) counts as not empty. The walk keeps its own stack of the
// models being judged, as member types and bases may nest without bound.
class EmptinessWalk {
public:
    explicit EmptinessWalk(ModelDeclaration::EmptyJudgements& judged) : judged(judged) {}

    // Runs until the first model is settled. If A extends B, A is opened and then B; once B is
    // found empty it is closed, and A goes on from the place its frame kept. The last value of
    // empty belongs to the frame closed last, which is the model asked about.
    bool judge(const ModelDeclaration* model) {
        if (const auto found = judged.find(model); found != judged.end()) {
            // A model still in progress also answers false here, which is how a caller's
            // unfinished judgement counts.
            return found->second == Empty;
        }
        open(model);
        bool empty = false;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const ModelDeclaration* next = nullptr;
            const Step step = advance(frame, next);
            if (step == Descend) {
                // Pushing may move the stack's storage, so frame must not be used after this call.
                open(next);
                continue;
            }
            empty = step == Done;
            close(empty);
            // The judged model was the frame below's pending step: a model that
            // is not empty makes that one not empty either.
            while (!empty && !stack.empty()) {
                // For A waiting on B waiting on C, a C that is not empty closes B and A as not
                // empty too, without looking at the rest of their members.
                close(false);
            }
        }
        return empty;
    }

private:
    enum : std::uint8_t { InProgress = 0, NotEmpty = 1, Empty = 2 };
    enum Step { Descend, Done, Failed };
    struct Frame {
        const ModelDeclaration* model;
        std::size_t next;  // 0: the base is next, else 1 + the next member
    };

    void open(const ModelDeclaration* model) {
        // Recorded before any dependency is looked at, so that a path leading back to this model
        // finds it in progress instead of opening it again.
        judged[model] = InProgress;
        stack.push_back(Frame{model, 0});
    }

    void close(bool empty) {
        judged[stack.back().model] = empty ? Empty : NotEmpty;
        stack.pop_back();
    }

    // The next model the frame's model depends on (Descend), or the end of its judgement.
    Step advance(Frame& frame, const ModelDeclaration*& next) {
        // A model is empty when it is valid, a valid base is empty, its members are valid, and its
        // variables have no value, no members of their own and an empty model as their type.
        // Methods and other members that are not variables do not count against it.
        const ModelDeclaration& model = *frame.model;
        if (frame.next == 0) {
            // Moved on before the base is judged; otherwise the frame would ask for its base again
            // on return.
            frame.next = 1;
            if (!model.isValid()) {
                return Failed;
            }
            const ModelDeclPtr base = model.getExtends();
            // An invalid base is passed over, while an invalid model or member fails the
            // judgement.
            if (base && base->isValid()) {
                if (const auto step = dependOn(base.get(), next); step != Done) {
                    return step;
                }
            }
        }
        const auto& members = model.getMembers();
        while (frame.next <= members.size()) {
            // The counter moves past the member before it is judged, so a resumed frame goes on
            // with the following one. With two members it reads index 0 at 1, index 1 at 2, and
            // the loop ends at 3.
            const auto& member = members[frame.next++ - 1];
            if (!member) {
                continue;
            }
            if (!member->isValid()) {
                return Failed;
            }
            if (!member->isVarAssignment()) {
                continue;
            }
            const auto* var = static_cast<const VarAssignment*>(member.get());
            const TypePtr type = var->getType();
            if (!type || var->getValue() || !var->getMembers().empty() || !type->isModelDeclaration()) {
                return Failed;
            }
            if (const auto step = dependOn(static_cast<const ModelDeclaration*>(type.get()), next); step != Done) {
                return step;
            }
        }
        return Done;
    }

    // Done when the model is known to be empty, Failed when it is known not
    // to be (or is being judged), Descend when it is still to be judged.
    Step dependOn(const ModelDeclaration* model, const ModelDeclaration*& next) {
        const auto found = judged.find(model);
        if (found == judged.end()) {
            next = model;
            return Descend;
        }
        return found->second == Empty ? Done : Failed;
    }

    ModelDeclaration::EmptyJudgements& judged;
    std::vector<Frame> stack;
};

// A new-symbol entry that is a variable.
VarAssignPtr variableEntry(const std::unordered_map<std::string, NodePtr>& table, const std::string& path) {
    auto found = table.find(path);
    // The table may hold null or other kinds of node under the path; both count as not found.
    if (found != table.end() && found->second && found->second->isVarAssignment()) {
        return found->second->asVarAssignment();
    }
    return nullptr;
}

}  // namespace

ModelDeclaration::ModelDeclaration(CreateKey, const Token& qualifier, Token name, const Token& extendsQualifier,
                                   TokenPath extendsSegments, std::vector<AnnotationPtr> annotations,
                                   std::vector<NodePtr> members)
    : Type(NodeType::ModelDeclaration),
      qualifier(qualifier),
      name(name),
      extendsQualifier(extendsQualifier),
      extendsSegments(std::move(extendsSegments)),
      annotations(std::move(annotations)),
      members(std::move(members)) {}

ModelDeclaration::~ModelDeclaration() = default;

ModelDeclPtr ModelDeclaration::create(const Token& qualifier, Token name, const Token& extendsQualifier,
                                      TokenPath extendsSegments, std::vector<AnnotationPtr> annotations,
                                      std::vector<NodePtr> members) {
    return NodePool::make<ModelDeclaration>(CreateKey(), qualifier, std::move(name), extendsQualifier,
                                              std::move(extendsSegments), std::move(annotations), std::move(members));
}

ModelDeclPtr ModelDeclaration::asModelDeclaration() { return shared_from_this(); }

TypePtr ModelDeclaration::asType() { return shared_from_this(); }

void ModelDeclaration::accept(NodeVisitor& visitor) {
    visitor.visitModelDeclaration(shared_from_this());
}

void ModelDeclaration::unbind() {
    // The namespace is copied before the document goes, so that toString and the keys still give
    // the full name afterwards. A second unbind finds no document and leaves the saved copy alone.
    if (owningDocument) {
        analysis().savedNamespace = owningDocument->getNamespace();
    }
    owningDocument.reset();
    extends.reset();
    // The stored paths hold this model and its members: kept, they would
    // keep the whole tree alive. The evaluator has read them by now.
    if (analysed) {
        analysed->topologicalSort.clear();
    }
    for (const auto& annotation : annotations) {
        if (annotation) {
            annotation->unbind();
        }
    }
    for (const auto& member : members) {
        if (member) {
            member->unbind();
        }
    }
}

// Lists this model first and its farthest base last, for callers that need the chain in reverse.
// If A extends B and B extends A, the list is A, B.
std::vector<const ModelDeclaration*> ModelDeclaration::baseChain() const {
    // Chains are short: a linear search finds repeats without a hash set
    // until a chain grows long.
    constexpr size_t linearLimit = 16;
    std::vector<const ModelDeclaration*> chain;
    chain.reserve(8);
    std::unordered_set<const ModelDeclaration*> seen;
    for (const ModelDeclaration* model = this; model; model = model->extends.get()) {
        bool repeated = false;
        if (chain.size() < linearLimit) {
            repeated = std::find(chain.begin(), chain.end(), model) != chain.end();
        } else {
            if (seen.empty()) {
                // Runs once, when the chain reaches 16 models: those found so far go into the set,
                // and later ones are checked against it alone.
                seen.insert(chain.begin(), chain.end());
            }
            // insert reports false in second for a model already in the set.
            repeated = !seen.insert(model).second;
        }
        if (repeated) {
            break;
        }
        chain.push_back(model);
    }
    return chain;
}

// The queries below ask of the chain on every name analysis meets, so a
// usual short chain is walked in place rather than listed into a vector; a
// chain longer than the room keeps its seen models in a set.
template <typename Visit>
bool ModelDeclaration::walkBaseChain(Visit&& visit) const {
    constexpr std::size_t inPlace = 16;
    std::array<const ModelDeclaration*, inPlace> walked{};
    std::size_t count = 0;
    const ModelDeclaration* model = this;
    for (; model && count < inPlace; model = model->extends.get()) {
        // Only the filled part of the array is searched; the slots after count are null.
        if (std::find(walked.begin(), walked.begin() + count, model) != walked.begin() + count) {
            return false;
        }
        walked[count++] = model;
        if (visit(model)) {
            return true;
        }
    }
    // The loop ends either at the top of the chain, which is settled here, or with a full array
    // and a model still to visit.
    if (!model) {
        return false;
    }
    // The 16 models already visited are put in first, so a base that leads back to one of them
    // ends the walk and none is visited twice.
    std::unordered_set<const ModelDeclaration*> seen(walked.begin(), walked.end());
    for (; model; model = model->extends.get()) {
        if (!seen.insert(model).second) {
            return false;
        }
        if (visit(model)) {
            return true;
        }
    }
    return false;
}

// The document's namespace while bound, and the copy saved by unbind after that. The names and
// keys below are built on it, so they need not know which of the two applies.
const std::vector<std::string>& ModelDeclaration::effectiveNamespace() const {
    return owningDocument ? owningDocument->getNamespace()
                          : Internal::fieldOrEmpty(analysed, &Analysis::savedNamespace);
}

std::string ModelDeclaration::toString() const {
    return getNameWithNamespace(".");
}

std::string ModelDeclaration::toKey() const {
    return getNameWithNamespace("_");
}

bool ModelDeclaration::isAssignableTo(const TypePtr& target) const {
    if (!target || !target->isModelDeclaration()) {
        return false;
    }
    // Compares identity, not names: a model is assignable to itself and to the models above it,
    // and two separate models with equal names do not match.
    return walkBaseChain([&target](const ModelDeclaration* model) { return model == target.get(); });
}

std::string ModelDeclaration::extendsSegmentsAsString() const {
    return extendsSegments.asString();
}

void ModelDeclaration::appendToAnnotations(AnnotationPtr annotation) {
    annotations.push_back(std::move(annotation));
}

void ModelDeclaration::appendToMembers(NodePtr member) {
    members.push_back(std::move(member));
    membersChanged();
}

void ModelDeclaration::extendMembers(const std::vector<NodePtr>& more) {
    members.insert(members.end(), more.begin(), more.end());
    membersChanged();
}

std::string ModelDeclaration::getSourceIdOrDefault() const {
    return owningDocument ? owningDocument->getSourceId() : std::string();
}

void ModelDeclaration::replaceExternalExtendsSegments(TokenPath segments) {
    // The new segments stand without the old qualifier. The bound base in extends is left as it
    // is.
    extendsQualifier = PackedToken(Token::None());
    extendsSegments = std::move(segments);
}

// A member of this model hides one of the same name in a base; within one model the earliest in
// the list wins.
NodePtr ModelDeclaration::findFirstMember(const std::string& name) const {
    NodePtr found;
    walkBaseChain([&](const ModelDeclaration* model) {
        for (const auto& member : model->members) {
            if (nameMatches(member, name)) {
                found = member;
                return true;
            }
        }
        return false;
    });
    return found;
}

NodePtr ModelDeclaration::findFirstMemberOfType(const std::string& name, NodeType kind) const {
    NodePtr found;
    walkBaseChain([&](const ModelDeclaration* model) {
        for (const auto& member : model->members) {
            // The kind is part of the match, so a nearer member with the right name but another
            // kind does not hide one further up.
            if (member && member->getNodeType() == kind && nameMatches(member, name)) {
                found = member;
                return true;
            }
        }
        return false;
    });
    return found;
}

NodePtr ModelDeclaration::findFirstMemberExcludeType(const std::string& name, NodeType kind) const {
    NodePtr found;
    walkBaseChain([&](const ModelDeclaration* model) {
        for (const auto& member : model->members) {
            // Members of the excluded kind are stepped over, and the search goes on behind them
            // and up the chain.
            if (member && member->getNodeType() != kind && nameMatches(member, name)) {
                found = member;
                return true;
            }
        }
        return false;
    });
    return found;
}

// Looks in this model alone, through an index built on the first call after a change. Only
// variables with a type and a single target segment enter it, so a.b is never found here. The
// pointer returned leads into the index and is good until membersChanged clears it.
const VarAssignPtr* ModelDeclaration::ownTypedMember(const std::string& name) const {
    Analysis& record = analysis();
    if (!record.typedMemberIndexBuilt) {
        record.typedMemberIndex.clear();
        for (const auto& member : members) {
            if (!member || !member->isVarAssignment()) {
                continue;
            }
            auto var = std::static_pointer_cast<VarAssignment>(member);
            if (var->hasType() && var->getTargetSegments().size() == 1) {
                // the first one wins
                record.typedMemberIndex.emplace(var->getTargetSegments().lexeme(0), std::move(var));
            }
        }
        record.typedMemberIndexBuilt = true;
    }
    auto found = record.typedMemberIndex.find(name);
    return found == record.typedMemberIndex.end() ? nullptr : &found->second;
}

void ModelDeclaration::membersChanged() {
    // Without a record there is no index to discard, and none is made for it.
    if (analysed) {
        analysed->typedMemberIndexBuilt = false;
        analysed->typedMemberIndex.clear();
    }
}

ModelDeclaration::Analysis& ModelDeclaration::analysis() const {
    return Internal::madeOnDemand(analysed);
}

const std::vector<std::shared_ptr<TopologicalPath>>& ModelDeclaration::getTopologicalSort() const {
    // Shared by the models without a record, so that reading makes none and the reference returned
    // stays valid.
    static const std::vector<std::shared_ptr<TopologicalPath>> none;
    return analysed ? analysed->topologicalSort : none;
}

void ModelDeclaration::setTopologicalSort(std::vector<std::shared_ptr<TopologicalPath>> paths) {
    analysis().topologicalSort = std::move(paths);
}

VarAssignPtr ModelDeclaration::findFirstMemberWithType(const std::string& name) const {
    const VarAssignPtr* found = nullptr;
    walkBaseChain([&](const ModelDeclaration* model) { return (found = model->ownTypedMember(name)) != nullptr; });
    // Copies the pointer out of the index, so the caller's result outlives a later change of
    // members.
    return found ? *found : nullptr;
}

// Appends to out, nearest model first. Members of the same name in a base are kept as well, since
// names are not compared.
void ModelDeclaration::collectMembersOfType(NodeType kind, std::vector<NodePtr>& out) const {
    walkBaseChain([&](const ModelDeclaration* model) {
        for (const auto& member : model->members) {
            if (member && member->getNodeType() == kind) {
                out.push_back(member);
            }
        }
        return false;
    });
}

std::vector<NodePtr> ModelDeclaration::findMembersOfType(NodeType kind) const {
    std::vector<NodePtr> found;
    collectMembersOfType(kind, found);
    return found;
}

std::vector<NodePtr> ModelDeclaration::findMembers(const std::string& name) const {
    std::vector<NodePtr> found;
    // The walk used by the other queries goes nearest first; here the order is turned round, which
    // needs the whole chain listed. If A extends B and both declare x, the result is B's x, then
    // A's.
    const auto chain = baseChain();
    // The farthest base first, this model last.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const auto& member : (*it)->members) {
            std::string key;
            if (outerName(member, key) && key == name) {
                found.push_back(member);
            }
        }
    }
    return found;
}

void ModelDeclaration::collectOuterMembers(std::map<std::string, NodePtr>& out) const {
    walkBaseChain([&out](const ModelDeclaration* model) {
        for (const auto& member : model->members) {
            std::string key;
            if (outerName(member, key)) {
                // The nearest model comes first, so its member keeps the name against the bases;
                // an entry the caller put in beforehand is kept too.
                out.emplace(key, member);  // an entry already there stays
            }
        }
        return false;
    });
}

// One member for each name, ordered by name and not by declaration, as the map sorts them.
std::vector<NodePtr> ModelDeclaration::getOuterMembers() const {
    std::map<std::string, NodePtr> byName;
    collectOuterMembers(byName);
    std::vector<NodePtr> outer;
    outer.reserve(byName.size());
    for (const auto& entry : byName) {
        outer.push_back(entry.second);
    }
    return outer;
}

std::vector<AnnotationPtr> ModelDeclaration::findModelAnnotations(const std::string& name) const {
    std::vector<AnnotationPtr> found;
    for (const auto& annotation : annotations) {
        if (annotation && annotation->getIdentifier().lexeme == name) {
            found.push_back(annotation);
        }
    }
    return found;
}

void ModelDeclaration::setIsNewSymbol(const std::string& name, NodePtr node) {
    Analysis& record = analysis();
    record.newSymbols.emplace(name, std::move(node));  // the first registration wins
    // Kept as an upper bound for hasNewSymbol and lookupDeclaration; were it too small, they would
    // pass over names that are in the table.
    record.longestNewSymbol = std::max(record.longestNewSymbol, name.size());
}

// The greatest length over the chain: levels with 5 and 9 give 9, and a longer name is in none of
// their tables. Without records the result is 0.
std::size_t ModelDeclaration::longestSymbolInChain() const {
    std::size_t longest = 0;
    walkBaseChain([&longest](const ModelDeclaration* model) {
        if (model->analysed) {
            longest = std::max(longest, model->analysed->longestNewSymbol);
        }
        return false;
    });
    return longest;
}

// A table holds no name longer than its longest one, which is known; a
// level whose names are all shorter is passed over without hashing the name.
bool ModelDeclaration::hasNewSymbol(const std::string& name) const {
    return walkBaseChain([&name](const ModelDeclaration* model) {
        // With pos.x as the longest name, 5 characters, a query for position with 8 is turned away
        // by its length. Unlike lookupDeclaration, a hit here may be a node of another kind than a
        // variable.
        return model->analysed && name.size() <= model->analysed->longestNewSymbol &&
               model->analysed->newSymbols.count(name) != 0;
    });
}

void ModelDeclaration::setIsExtendedSymbol(const std::string& name) {
    analysis().extendedSymbols.insert(name);
}

bool ModelDeclaration::isExtendedSymbol(const std::string& name) const {
    return walkBaseChain([&name](const ModelDeclaration* model) {
        return model->analysed && model->analysed->extendedSymbols.count(name) != 0;
    });
}

// Stops at the first model with an extended symbol of its own, which tells a caller whether
// looking up single names can succeed at all.
bool ModelDeclaration::extendsAnySymbolInChain() const {
    return walkBaseChain([](const ModelDeclaration* model) {
        return model->analysed && !model->analysed->extendedSymbols.empty();
    });
}

// The analysis looks a declaration up for every segment of every assignment.
VarAssignPtr ModelDeclaration::lookupDeclaration(const std::string& path) const {
    VarAssignPtr found;
    walkBaseChain([&](const ModelDeclaration* model) {
        // An entry that is not a variable yields null, so the walk goes on and a variable of the
        // same path in a base can still be found.
        found = model->analysed && path.size() <= model->analysed->longestNewSymbol
                    ? variableEntry(model->analysed->newSymbols, path)
                    : nullptr;
        return found != nullptr;
    });
    return found;
}

VarAssignPtr ModelDeclaration::lookupDeclarationFromSegments(const std::vector<Token>& segments, std::size_t first,
                                                             std::size_t last) const {
    std::string path;
    if (!segments.empty()) {
        // For the segments a, b, c with first 1 and last 9, last becomes 2 and the path is b.c.
        // The check for an empty list comes first, as size() - 1 would wrap around there.
        last = std::min(last, segments.size() - 1);  // a longer range reads what there is
        for (std::size_t i = first; i <= last; ++i) {
            if (i > first) {
                path += '.';
            }
            path += segments[i].lexeme;
        }
    }
    return lookupDeclaration(path);
}

VarAssignPtr ModelDeclaration::lookupDeclarationFromSegments(const TokenPath& segments, std::size_t first,
                                                             std::size_t last) const {
    return lookupDeclaration(std::string(segments.text(first, last)));
}

// Starts with no judgements. A caller asking about several models can pass one table to the other
// overload, so that shared types are judged once; the table goes by address, so the models must
// stay alive and unchanged while it is in use.
bool ModelDeclaration::isEmpty() const {
    EmptyJudgements judged;
    return isEmpty(judged);
}

bool ModelDeclaration::isEmpty(EmptyJudgements& judged) const {
    return EmptinessWalk(judged).judge(this);
}

std::size_t ModelDeclaration::countMembers() const {
    std::size_t count = 0;
    walkBaseChain([&count](const ModelDeclaration* model) {
        // Counts list entries, not names: a member declared again in a derived model counts twice,
        // and null entries count too.
        count += model->members.size();
        return false;
    });
    return count;
}

// For Vec3 in namespace Math, Geo the separator "." gives Math.Geo.Vec3. Without a namespace the
// name stands alone, with no leading separator.
std::string ModelDeclaration::getNameWithNamespace(const std::string& separator) const {
    const auto& ns = effectiveNamespace();
    return ns.empty() ? getName() : Internal::join(ns, separator, 0) + separator + getName();
}

std::string ModelDeclaration::toFactoryKey() const {
    return getNameWithNamespace("::");
}

std::string ModelDeclaration::getNameWithNamespaceSkipFirst(const std::string& separator) const {
    const auto& ns = effectiveNamespace();
    // Math, Geo and Vec3 give Geo.Vec3. With a single namespace segment nothing is left after
    // skipping it, so the bare name is returned instead of one with a leading separator.
    return ns.size() < 2 ? getName() : Internal::join(ns, separator, 1) + separator + getName();
}

std::string ModelDeclaration::getNameWithNamespaceWithPrefix(const std::string& separator,
                                                             const std::string& prefix) const {
    return prefix + separator + getNameWithNamespace(separator);
}

void ModelDeclaration::removeMember(const NodePtr& node) {
    // Compares pointers, so an equal but separate node stays; a node listed more than once is
    // removed everywhere. Bases are not touched.
    members.erase(std::remove(members.begin(), members.end(), node), members.end());
    membersChanged();
}

void ModelDeclaration::removeInvalidMembers() {
    // Null entries are not counted as invalid and stay in the list, so code that goes through
    // members still has to check for them.
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [](const NodePtr& member) { return member && !member->isValid(); }),
                  members.end());
    membersChanged();
}

}  // namespace Korvo
