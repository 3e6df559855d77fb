#include "korvo.analysis/NamespaceIndex.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.utils/Files.h"

namespace Korvo::Analysis {

namespace {

std::size_t sharedLeadingSegments(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::size_t c = 0;
    while (c < a.size() && c < b.size() && a[c] == b[c])
        ++c;
    return c;
}

std::string joinFrom(const std::vector<std::string>& segments, std::size_t from) {
    return Internal::join(segments, ".", from);
}

// A hash of a text read from its last character to its first, so that the
// hash of every ending of a name follows from that of the next shorter one
// in one step: the endings of a long dotted name are all tried at the cost
// of reading the name once. Arithmetic is modulo the prime 2^61 - 1.
class EndingHash {
public:
    // Takes in the character before the ending hashed so far.
    void prepend(char c) {
        value = add(value, multiply(static_cast<unsigned char>(c) + 1u, power));
        power = multiply(power, kBase);
    }
    std::uint64_t get() const { return value; }

    static std::uint64_t of(std::string_view text) {
        EndingHash hash;
        for (std::size_t i = text.size(); i-- > 0;)
            hash.prepend(text[i]);
        return hash.get();
    }

private:
    static constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
    static constexpr std::uint64_t kBase = 1000003;

    static std::uint64_t add(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t sum = a + b;
        return sum >= kPrime ? sum - kPrime : sum;
    }
    static std::uint64_t multiply(std::uint64_t a, std::uint64_t b) {
        const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        const std::uint64_t low = static_cast<std::uint64_t>(product & kPrime);
        const std::uint64_t high = static_cast<std::uint64_t>(product >> 61);
        return add(low, high);
    }

    std::uint64_t value = 0;
    std::uint64_t power = 1;
};

}  // namespace

NamespaceIndex::NamespaceIndex(const std::vector<std::shared_ptr<Document>>& documents,
                               std::shared_ptr<const NamespaceIndex> base)
    : base(std::move(base)), documents(documents) {
    members.resize(documents.size());
    for (std::size_t d = 0; d < documents.size(); ++d) {
        for (const auto& member : documents[d]->getMembers()) {
            auto name = cacheName(member);
            if (name.empty())
                continue;
            auto& entries = byName[name];
            if (entries.empty())
                nameHashes.insert(EndingHash::of(name));
            entries.push_back(Member{d, members[d].size(), member});
            members[d].emplace_back(std::move(name), member);
        }
    }
}

std::vector<std::string> NamespaceIndex::prefixes(const std::vector<std::string>& from,
                                                  const std::vector<std::string>& to) {
    const std::size_t c = sharedLeadingSegments(from, to);
    std::vector<std::string> out;
    for (std::size_t i = c + 1; i-- > 0;)
        out.push_back(joinFrom(to, i));
    return out;
}

std::string NamespaceIndex::cacheName(const NodePtr& member) {
    if (member->isModelDeclaration())
        return static_cast<const ModelDeclaration&>(*member).getName();
    if (member->isVarAssignment()) {
        const auto& segments = static_cast<const VarAssignment&>(*member).getTargetSegments();
        return segments.empty() ? std::string() : segments.front().lexeme;
    }
    return std::string();
}

void NamespaceIndex::fill(Document& into) const {
    for (std::size_t d = 0; d < documents.size(); ++d) {
        const auto visible = prefixes(into.getNamespace(), documents[d]->getNamespace());
        for (const auto& [name, member] : members[d]) {
            for (const auto& prefix : visible)
                into.cacheNsLookup(prefix.empty() ? name : prefix + "." + name, member, documents[d]);
        }
    }
    if (base)
        base->fill(into);
}

// A name "P.X" is cached for a member X whose namespace ends in the segments
// P, from any namespace that shares enough leading segments with it; every
// '.' of the name may end such a P, since names and segments may hold dots
// themselves. Only the endings whose hash is that of a member's name are
// looked up.
void NamespaceIndex::collect(const std::vector<std::string>& from, const std::string& name, std::size_t first,
                             std::vector<Candidate>& out) const {
    EndingHash ending;
    for (std::size_t start = name.size(); start-- > 0;) {
        ending.prepend(name[start]);
        if (start != 0 && name[start - 1] != '.')
            continue;
        if (nameHashes.count(ending.get()) == 0)
            continue;
        auto found = byName.find(name.substr(start));
        if (found == byName.end())
            continue;
        const std::string_view prefix = std::string_view(name).substr(0, start == 0 ? 0 : start - 1);
        for (const auto& entry : found->second) {
            const auto& ns = documents[entry.document]->getNamespace();
            const std::size_t overlap = sharedLeadingSegments(from, ns);
            for (std::size_t i = 0; i <= overlap; ++i) {
                if (joinFrom(ns, i) == prefix) {
                    out.push_back(Candidate{first + entry.document, entry.position, overlap, &entry.node});
                    break;
                }
            }
        }
    }
}

std::vector<NamespaceIndex::Candidate> NamespaceIndex::candidates(const std::vector<std::string>& from,
                                                                  const std::string& name) const {
    std::vector<Candidate> found;
    std::size_t first = 0;
    for (const NamespaceIndex* index = this; index; index = index->base.get()) {
        index->collect(from, name, first, found);
        first += index->documents.size();
    }
    std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.document != b.document ? a.document < b.document : a.position < b.position;
    });
    return found;
}

bool NamespaceIndex::offersOwn(const std::vector<std::string>& from, const std::string& name) const {
    std::vector<Candidate> own;
    collect(from, name, 0, own);
    return !own.empty();
}

// The cache holds the first member cached under the name, replaced by each
// later one whose document shares more leading segments with `from` than
// the name itself does.
NodePtr NamespaceIndex::resolve(const std::vector<std::string>& from, const std::string& name) const {
    const auto found = candidates(from, name);
    if (found.empty())
        return nullptr;
    const std::size_t nameOverlap = sharedLeadingSegments(from, Internal::split(name, "."));
    const NodePtr* value = found.front().node;
    for (std::size_t k = 1; k < found.size(); ++k) {
        if (nameOverlap < found[k].overlap)
            value = found[k].node;
    }
    return *value;
}

// Such a member would be the first candidate, sharing no segment with
// `from`: it is replaced only by a later candidate nearer to `from` than the
// name is.
bool NamespaceIndex::yieldsToTopLevel(const std::vector<std::string>& from, const std::string& name) const {
    const std::size_t nameOverlap = sharedLeadingSegments(from, Internal::split(name, "."));
    for (const auto& candidate : candidates(from, name)) {
        if (nameOverlap < candidate.overlap)
            return false;
    }
    return true;
}

}  // namespace Korvo::Analysis
