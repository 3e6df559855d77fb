/*
 * Holds the root of a syntax tree and answers two kinds of question: which top-level member has a
 * name, and which declaration a written name stands for. The first scans the members in order. The
 * second uses a name table that documents can share, or a lookup object that answers on demand
 * until the first cacheNsLookup turns it into a table. The namespace is kept both as segments and
 * as dotted text, and the two must change together.
 */
#include "korvo.nodes/Document.h"

#include "korvo.nodes/Import.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.utils/Files.h"

#include <algorithm>

namespace Korvo {

namespace {

// The name the document's searches compare: dotted target or model name.
bool memberHasName(const NodePtr& member, const std::string& name) {
    if (!member) {
        return false;
    }
    if (member->isVarAssignment()) {
        return static_cast<const VarAssignment*>(member.get())->targetSegmentsAsString() == name;
    }
    if (member->isModelDeclaration()) {
        return static_cast<const ModelDeclaration*>(member.get())->getName() == name;
    }
    // Other kinds of member have no name here, so a search by name passes over them, imports
    // included.
    return false;
}

// Number of leading segments two lists have in common.
size_t commonPrefix(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // For shop.cart and shop.order the result is 1; an empty list gives 0.
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) {
        ++n;
    }
    return n;
}

}  // namespace

Document::Document(CreateKey, std::string sourceId, std::vector<NodePtr> members)
    : Node(NodeType::Document), sourceId(std::move(sourceId)), members(std::move(members)) {}

Document::~Document() = default;

DocPtr Document::create(std::string sourceId, std::vector<NodePtr> members) {
    return NodePool::make<Document>(CreateKey(), std::move(sourceId), std::move(members));
}

DocPtr Document::asDocument() { return shared_from_this(); }

void Document::accept(NodeVisitor& visitor) {
    visitor.visitDocument(shared_from_this());
}

// Drops this document's hold on the table or lookup; documents sharing it keep theirs.
void Document::unbind() {
    clearNsCache();
    for (const auto& member : members) {
        if (member) {
            member->unbind();
        }
    }
}

// The dot is added before the new segment is pushed, as ns being empty marks the first one: "shop"
// then "cart" gives "shop.cart".
void Document::appendToNamespace(std::string segment) {
    if (!ns.empty())
        dottedNs.push_back('.');
    dottedNs += segment;
    ns.push_back(std::move(segment));
}

void Document::appendToMembers(NodePtr member) {
    members.push_back(std::move(member));
}

std::string Document::joinNamespace(const std::string& separator) const {
    return Internal::join(ns, separator, 0);
}

std::string Document::joinNamespaceSkipFirst(const std::string& separator) const {
    return Internal::join(ns, separator, 1);
}

// The separator follows the prefix even when the namespace has no segments.
std::string Document::joinNamespaceWithPrefix(const std::string& separator, const std::string& prefix) const {
    return prefix + separator + joinNamespace(separator);
}

bool Document::compareNamespace(const Document& other) const {
    return ns == other.ns;
}

void Document::copyNamespace(Document& other) {
    if (&other != this) {
        ns = other.ns;
        dottedNs = other.dottedNs;
    }
}

void Document::cacheNsLookup(const std::string& name, NodePtr node, const DocPtr& provider) {
    if (nsLazy) {
        // Moved out first, so nsLazy is already null while fill runs and a cacheNsLookup call made
        // from it goes straight to the table.
        auto lazy = std::move(nsLazy);
        lazy->fill(*this);
    }
    if (!nsCache) {
        nsCache = std::make_shared<std::unordered_map<std::string, NodePtr>>();
    } else if (nsCache.use_count() > 1) {
        // The table is shared with another document, so this one takes its own copy before writing
        // and the other's names stay as they were.
        nsCache = std::make_shared<std::unordered_map<std::string, NodePtr>>(*nsCache);
    }
    auto found = nsCache->find(name);
    if (found == nsCache->end()) {
        nsCache->emplace(name, std::move(node));
        return;
    }
    // A candidate replaces the cached value when its document is nearer to
    // this one than the written name is.
    const size_t providerOverlap = provider ? commonPrefix(ns, provider->ns) : 0;
    // In shop.cart, the name "shop.Item" overlaps by 1. A provider in shop.cart overlaps by 2 and
    // replaces the entry; one in shop overlaps by 1 and does not. Without a provider the cached
    // node stays.
    const size_t nameOverlap = commonPrefix(ns, Internal::split(name, "."));
    if (nameOverlap < providerOverlap) {
        found->second = std::move(node);
    }
}

// While a lookup object is set it alone answers, and the table is not consulted.
NodePtr Document::nsLookup(const std::string& name) const {
    if (nsLazy) {
        return nsLazy->lookup(name);
    }
    if (!nsCache) {
        return nullptr;
    }
    auto found = nsCache->find(name);
    return found == nsCache->end() ? nullptr : found->second;
}

// Accepts an assignment or a const model; any other node found under the name gives null, just as
// a missing name does.
NodePtr Document::nsLookupConstOrVar(const std::string& name) const {
    NodePtr node = nsLazy ? nsLazy->lookupValue(name) : nsLookup(name);
    if (!node) {
        return nullptr;
    }
    if (node->isVarAssignment()) {
        return node;
    }
    if (node->isModelDeclaration() && static_cast<const ModelDeclaration*>(node.get())->isConst()) {
        return node;
    }
    return nullptr;
}

// Both forms are copied, even when null, so whatever this document had cached before is replaced.
void Document::copyNsCacheFrom(Document& other) {
    if (&other != this) {
        nsCache = other.nsCache;  // shared until either document adds to it
        nsLazy = other.nsLazy;
    }
}

void Document::clearNsCache() {
    nsCache.reset();
    nsLazy.reset();
}

void Document::setNsLookup(std::shared_ptr<NamespaceLookup> lookup) {
    nsLazy = std::move(lookup);
}

NodePtr Document::findFirstMember(const std::string& name) const {
    for (const auto& member : members) {
        if (memberHasName(member, name)) {
            return member;
        }
    }
    return nullptr;
}

// The first member that matches both kind and name wins; a same-named member of another kind does
// not end the search.
NodePtr Document::findFirstMemberOfType(const std::string& name, NodeType kind) const {
    for (const auto& member : members) {
        if (member && member->getNodeType() == kind && memberHasName(member, name)) {
            return member;
        }
    }
    return nullptr;
}

// Scans from the end, so the first hit is the last in source order.
NodePtr Document::findLastMemberOfType(NodeType kind) const {
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (*it && (*it)->getNodeType() == kind) {
            return *it;
        }
    }
    return nullptr;
}

std::vector<NodePtr> Document::findMembers(const std::string& name) const {
    std::vector<NodePtr> found;
    for (const auto& member : members) {
        if (memberHasName(member, name)) {
            found.push_back(member);
        }
    }
    return found;
}

std::vector<ImportPtr> Document::findImports() const {
    std::vector<ImportPtr> imports;
    for (const auto& member : members) {
        if (member && member->isImport()) {
            imports.push_back(member->asImport());
        }
    }
    return imports;
}

std::vector<std::string> Document::modelNames() const {
    std::vector<std::string> names;
    for (const auto& member : members) {
        if (member && member->isModelDeclaration()) {
            names.push_back(member->asModelDeclaration()->getName());
        }
    }
    return names;
}

// Compares pointers, not contents: an equal-looking but separate node stays, and a node listed
// twice loses both entries.
void Document::removeMember(const NodePtr& node) {
    members.erase(std::remove(members.begin(), members.end(), node), members.end());
}

// Null entries are kept, and the remaining members keep their order.
void Document::removeInvalidMembers() {
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [](const NodePtr& member) { return member && !member->isValid(); }),
                  members.end());
}

}  // namespace Korvo
