/*
 * Spells, splits and resolves dotted paths, which are stored inside out: the node for a.b.c holds
 * c, its receiver holds b, and a is the constant at the root. The text and list queries first walk
 * inward to that root and give an empty result unless it is an identifier. They then put the names
 * back in reading order, either by filling a string from its end or by reading a list of accesses
 * backwards. isConst and lookupDeclarationFromSegments work on the members and types bound to the
 * accesses instead, so they find nothing before binding or after unbind.
 */
#include "korvo.nodes/MemberAccess.h"

#include "korvo.nodes/Constant.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/VarAssignment.h"

#include <spdlog/spdlog.h>

// Chains are walked in loops rather than by recursion, so that a very long
// dotted path cannot exhaust the stack.

namespace Korvo {

namespace {

const std::string thisName = "this";

// The root constant of a flat chain, or null when the chain is not flat.
const Constant* flatRoot(const Expression* root) {
    if (!root || !root->isConstant()) {
        return nullptr;
    }
    const auto* constant = static_cast<const Constant*>(root);
    // A constant of another token kind, such as a string literal, can be a receiver too, but it
    // does not begin a dotted name.
    return constant->getTokenType() == TokenType::Identifier ? constant : nullptr;
}

const Constant* flatRoot(const ExprPtr& root) {
    return flatRoot(root.get());
}

}  // namespace

MemberAccess::MemberAccess(CreateKey, ExprPtr receiver, const Token& member)
    : Expression(NodeType::MemberAccess), memberToken(member), receiver(std::move(receiver)) {}

MemberAccess::~MemberAccess() {
    releaseChain(receiver);
}

MemberAccessPtr MemberAccess::create(ExprPtr receiver, const Token& member) {
    return NodePool::make<MemberAccess>(CreateKey(), std::move(receiver), member);
}

void MemberAccess::setReceiver(ExprPtr expression) {
    // The first token of a.b is read from a; without this call, putting x in place of a would turn
    // it into the token of x.
    keepTokensWhole();
    receiver = std::move(expression);
}

MemberAccessPtr MemberAccess::asMemberAccess() { return shared_from_this(); }

void MemberAccess::accept(NodeVisitor& visitor) {
    visitor.visitMemberAccess(shared_from_this());
}

void MemberAccess::unbind() {
    member.reset();
    if (receiver) {
        receiver->unbind();
    }
    Expression::unbind();
}

std::vector<const MemberAccess*> MemberAccess::accessChain(ExprPtr& root) const {
    // Outermost first: for a.b.c the list holds the accesses of c and b, and root ends as a.
    // Callers that want reading order go through it in reverse.
    std::vector<const MemberAccess*> chain{this};
    root = receiver;
    while (root && root->isMemberAccess()) {
        const auto* inner = static_cast<const MemberAccess*>(root.get());
        chain.push_back(inner);
        root = inner->receiver;
    }
    return chain;
}

const MemberAccess* MemberAccess::innerAccess() const {
    return receiver && receiver->isMemberAccess() ? static_cast<const MemberAccess*>(receiver.get()) : nullptr;
}

const Expression* MemberAccess::innermostReceiver(size_t& accesses) const {
    // Counting starts with this access, so a.b.c gives 2 and returns a. The result is null when
    // the innermost access has no receiver.
    accesses = 1;
    const MemberAccess* access = this;
    for (const MemberAccess* inner = innerAccess(); inner; inner = inner->innerAccess()) {
        access = inner;
        ++accesses;
    }
    return access->receiver.get();
}

bool MemberAccess::isFlat() const {
    size_t accesses = 0;
    return flatRoot(innermostReceiver(accesses)) != nullptr;
}

size_t MemberAccess::flatLength() const {
    size_t accesses = 0;
    // The root adds one name to the accesses: a.b.c has 2 accesses and length 3.
    return flatRoot(innermostReceiver(accesses)) ? accesses + 1 : 0;
}

// Analysis spells a name for every access it binds, so the text is made in
// one allocation: the members are met outermost first, and so are written
// from the end of a string sized beforehand. A dot goes before a member
// whenever any text comes before it.
std::string MemberAccess::toFlatString(bool skipOwnMember, bool dropLeadingThis) const {
    size_t accesses = 0;
    const Constant* constant = flatRoot(innermostReceiver(accesses));
    if (!constant) {
        return std::string();
    }
    const std::string_view name = constant->getLexeme();
    const bool keepName = !(dropLeadingThis && name == thisName);
    // Null when this access is the only one, so a.b without its own member leaves just a.
    const MemberAccess* outermost = skipOwnMember ? innerAccess() : this;
    size_t membersLength = 0;
    for (const MemberAccess* access = outermost; access; access = access->innerAccess()) {
        membersLength += access->memberToken.lexeme().size();
    }
    // textBefore: the length of the members inward of the one at hand.
    auto dotBefore = [keepName](size_t textBefore) { return keepName || textBefore > 0; };
    // For a.b.c this starts at 1 + 2 = 3, and the loop adds a dot for c and one for b, giving 5.
    // For this.b.c with the leading name dropped it starts at 2; c gets a dot because b lies
    // inward, b gets none, and the size is 3.
    size_t size = (keepName ? name.size() : 0) + membersLength;
    size_t inward = membersLength;
    for (const MemberAccess* access = outermost; access; access = access->innerAccess()) {
        inward -= access->memberToken.lexeme().size();
        size += dotBefore(inward) ? 1 : 0;
    }
    std::string text(size, '.');
    size_t end = size;
    inward = membersLength;
    for (const MemberAccess* access = outermost; access; access = access->innerAccess()) {
        const std::string_view part = access->memberToken.lexeme();
        inward -= part.size();
        end -= part.size();
        part.copy(&text[end], part.size());
        end -= dotBefore(inward) ? 1 : 0;  // the dot is there already
    }
    if (keepName) {
        name.copy(&text[0], name.size());
    }
    return text;
}

void MemberAccess::flattenInto(std::vector<std::string>& out) const {
    ExprPtr root;
    const auto chain = accessChain(root);
    const Constant* constant = flatRoot(root);
    if (!constant) {
        return;
    }
    // Names are appended after whatever out already holds; a chain that is not flat adds nothing.
    out.emplace_back(constant->getLexeme());
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        out.emplace_back((*it)->memberToken.lexeme());
    }
}

void MemberAccess::flattenTokensInto(std::vector<Token>& out, bool dropLeadingThis) const {
    ExprPtr root;
    const auto chain = accessChain(root);
    const Constant* constant = flatRoot(root);
    if (!constant) {
        return;
    }
    // With the flag set, this.a.b yields a and b. The name is dropped at the root alone, so a
    // member spelled the same way stays.
    if (!(dropLeadingThis && constant->getToken().lexeme == thisName)) {
        out.push_back(constant->getToken());
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        out.push_back((*it)->memberToken.get());
    }
}

// Walks inward and answers true at the first constant model, so a.b.c is constant when b is, even
// if c is not. An access without a bound member ends the walk with false, as constancy further in
// can no longer be told. At a root constant, the node bound to it decides.
bool MemberAccess::isConst() const {
    const MemberAccess* access = this;
    while (true) {
        if (!access->member) {
            return false;
        }
        if (access->member->isModelDeclaration() &&
            static_cast<const ModelDeclaration*>(access->member.get())->isConst()) {
            return true;
        }
        const ExprPtr& inner = access->receiver;
        if (!inner) {
            return false;
        }
        if (inner->isMemberAccess()) {
            access = static_cast<const MemberAccess*>(inner.get());
            continue;
        }
        if (inner->isConstant()) {
            const NodePtr bound = static_cast<const Constant*>(inner.get())->getBoundNode();
            return bound && bound->isModelDeclaration() && static_cast<const ModelDeclaration*>(bound.get())->isConst();
        }
        return false;
    }
}

// Pairs each access with its own offset, then asks from the inside out. For a.b.c with offset 2
// the pairs are c at 2 and b at 1, and b is asked first. A level asks its receiver's type for the
// segments from one before its offset, then its own type for those from the offset, both up to the
// last segment.
NodePtr MemberAccess::lookupDeclarationFromSegments(const std::vector<Token>& segments, size_t offset) {
    if (segments.empty()) {
        return nullptr;
    }
    const size_t last = segments.size() - 1;
    // Descend through receivers that are member accesses, one offset each.
    std::vector<std::pair<const MemberAccess*, size_t>> levels;
    const MemberAccess* access = this;
    size_t levelOffset = offset;
    while (true) {
        levels.emplace_back(access, levelOffset);
        if (!access->receiver || !access->receiver->isMemberAccess()) {
            break;
        }
        if (levelOffset == 0) {
            SPDLOG_ERROR("Invalid offset");
            levels.pop_back();  // this level yields nothing; its owners go on
            break;
        }
        access = static_cast<const MemberAccess*>(access->receiver.get());
        --levelOffset;
    }
    // Innermost first: the first declaration found is the answer.
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        const MemberAccess* level = it->first;
        const size_t at = it->second;
        // At offset 0 there is no earlier segment, and at - 1 would wrap around.
        if (level->receiver && at != 0) {
            const TypePtr receiverType = level->receiver->getType();
            if (receiverType && receiverType->isModelDeclaration()) {
                auto model = static_cast<const ModelDeclaration*>(receiverType.get());
                if (auto found = model->lookupDeclarationFromSegments(segments, at - 1, last)) {
                    return found;
                }
            }
        }
        const TypePtr ownType = level->getType();
        if (ownType && ownType->isModelDeclaration()) {
            auto model = static_cast<const ModelDeclaration*>(ownType.get());
            if (auto found = model->lookupDeclarationFromSegments(segments, at, last)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace Korvo
