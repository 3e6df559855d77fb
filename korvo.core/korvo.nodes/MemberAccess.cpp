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
const Constant* flatRoot(const ExprPtr& root) {
    if (!root || !root->isConstant()) {
        return nullptr;
    }
    const auto* constant = static_cast<const Constant*>(root.get());
    return constant->getToken().type == TokenType::Identifier ? constant : nullptr;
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
    std::vector<const MemberAccess*> chain{this};
    root = receiver;
    while (root && root->isMemberAccess()) {
        const auto* inner = static_cast<const MemberAccess*>(root.get());
        chain.push_back(inner);
        root = inner->receiver;
    }
    return chain;
}

bool MemberAccess::isFlat() const {
    ExprPtr root;
    accessChain(root);
    return flatRoot(root) != nullptr;
}

size_t MemberAccess::flatLength() const {
    ExprPtr root;
    const auto chain = accessChain(root);
    return flatRoot(root) ? chain.size() + 1 : 0;
}

std::string MemberAccess::toFlatString(bool skipOwnMember, bool dropLeadingThis) const {
    ExprPtr root;
    const auto chain = accessChain(root);
    const Constant* constant = flatRoot(root);
    if (!constant) {
        return std::string();
    }
    const std::string name = constant->getToken().lexeme;
    const bool dropName = dropLeadingThis && name == thisName;
    const size_t outermost = skipOwnMember ? 1 : 0;
    if (chain.size() == outermost) {  // only this access, and its member is left out
        return dropName ? std::string() : name;
    }
    // Innermost access first, then outward.
    std::string text = dropName ? std::string() : name + ".";
    text += chain.back()->memberToken.lexeme();
    for (size_t i = chain.size() - 1; i-- > outermost;) {
        const std::string_view part = chain[i]->memberToken.lexeme();
        if (!text.empty()) {
            text += '.';
        }
        text += part;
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
    if (!(dropLeadingThis && constant->getToken().lexeme == thisName)) {
        out.push_back(constant->getToken());
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        out.push_back((*it)->memberToken.get());
    }
}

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
