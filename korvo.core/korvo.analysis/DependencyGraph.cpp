#include "korvo.analysis/DependencyGraph.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

namespace Korvo {

namespace {

constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

}  // namespace

// Where an edge stands among the edges of the path it leaves: the edges of
// the value of the path at `index` were found at step 2 * index, those to
// the paths below the path at `index` at step 2 * index + 1, in the order of
// those paths.
struct DependencyGraph::Key {
    std::size_t step;
    std::size_t within;
    bool operator<(const Key& other) const {
        return step != other.step ? step < other.step : within < other.within;
    }
};

DependencyGraph::DependencyGraph(Paths valued) : owned(std::move(valued)), paths(&owned) {
    reset();
}

DependencyGraph::DependencyGraph(const Paths& valued, Borrowed) : paths(&valued) {
    reset();
}

DependencyGraph::DependencyGraph(DependencyGraph&& other) noexcept
    : owned(std::move(other.owned)),
      paths(other.paths == &other.owned ? &owned : other.paths),
      belowEnd(std::move(other.belowEnd)),
      spansRead(std::move(other.spansRead)),
      spans(std::move(other.spans)),
      spanIds(std::move(other.spanIds)),
      readers(std::move(other.readers)),
      parentSpan(std::move(other.parentSpan)),
      innermostSpan(std::move(other.innermostSpan)),
      awaited(std::move(other.awaited)) {}

void DependencyGraph::reset() {
    belowEnd.resize(paths->size());
    spansRead.assign(paths->size(), 0);
    for (std::size_t i = 0; i < paths->size(); ++i)
        belowEnd[i] = i + 1;
}

void DependencyGraph::addReads(std::size_t reader, Span span) {
    if (span.empty() || reader >= paths->size())
        return;
    const std::size_t id = spanIds.lookupOrInsert(spanKey(span), [&] { return spans.size(); });
    if (id == spans.size()) {
        spans.push_back(span);
        readers.emplace_back();
    }
    auto& spanReaders = readers[id];
    // A path that reads a span twice depends on it once.
    if (!spanReaders.empty() && spanReaders.back() == reader)
        return;
    spanReaders.push_back(reader);
    ++spansRead[reader];
}

void DependencyGraph::addBelow(std::size_t outer, Span span) {
    if (outer < paths->size() && span.first == outer && span.last > outer)
        belowEnd[outer] = std::min(span.last, paths->size());
}

DependencyGraph::Key DependencyGraph::keyOf(std::size_t from, std::size_t to) const {
    if (from < to && to < belowEnd[from])
        return {2 * from + 1, to};
    return {2 * to, 0};
}

void DependencyGraph::nestSpans() {
    std::vector<std::size_t> byStart(spans.size());
    for (std::size_t id = 0; id < spans.size(); ++id)
        byStart[id] = id;
    // Outer spans first where two begin together.
    std::sort(byStart.begin(), byStart.end(), [&](std::size_t a, std::size_t b) {
        return spans[a].first != spans[b].first ? spans[a].first < spans[b].first : spans[a].last > spans[b].last;
    });
    parentSpan.assign(spans.size(), none);
    innermostSpan.assign(paths->size(), none);
    awaited.assign(spans.size(), 0);
    std::vector<std::size_t> open;
    auto next = byStart.begin();
    for (std::size_t i = 0; i < paths->size(); ++i) {
        while (!open.empty() && spans[open.back()].last <= i)
            open.pop_back();
        for (; next != byStart.end() && spans[*next].first == i; ++next) {
            if (!open.empty()) {
                parentSpan[*next] = open.back();
                ++awaited[open.back()];
            }
            open.push_back(*next);
        }
        if (!open.empty()) {
            innermostSpan[i] = open.back();
            ++awaited[open.back()];
        }
    }
}

DependencyGraph::Paths DependencyGraph::order() {
    const std::size_t n = paths->size();
    nestSpans();
    // A path comes after every path whose containment span holds it, and
    // those come one after another, outer first: it waits for the nearest.
    std::vector<std::vector<std::size_t>> below(n);
    std::vector<std::size_t> degree(spansRead);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < n; ++i) {
        while (!open.empty() && belowEnd[open.back()] <= i)
            open.pop_back();
        if (!open.empty()) {
            below[open.back()].push_back(i);
            ++degree[i];
        }
        open.push_back(i);
    }

    Paths sorted;
    sorted.reserve(n);
    std::vector<std::size_t> ready;
    for (std::size_t i = 0; i < n; ++i)
        if (degree[i] == 0)
            ready.push_back(i);
    std::vector<std::pair<Key, std::size_t>> released;
    const auto release = [&](std::size_t from, std::size_t to) {
        if (--degree[to] == 0)
            released.emplace_back(keyOf(from, to), to);
    };
    while (!ready.empty()) {
        const std::size_t path = ready.back();
        ready.pop_back();
        released.clear();
        for (const std::size_t inner : below[path])
            release(path, inner);
        // The spans this path completes, innermost first.
        for (std::size_t span = innermostSpan[path]; span != none && --awaited[span] == 0; span = parentSpan[span])
            for (const std::size_t reader : readers[span])
                release(path, reader);
        std::sort(released.begin(), released.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : released)
            ready.push_back(entry.second);
        sorted.push_back((*paths)[path]);
    }
    return sorted;
}

DependencyGraph::Paths DependencyGraph::edgesFrom(std::size_t index) const {
    std::map<std::size_t, Key> found;
    for (std::size_t to = index + 1; to < belowEnd[index]; ++to)
        found.emplace(to, keyOf(index, to));
    for (std::size_t id = 0; id < spans.size(); ++id)
        if (spans[id].holds(index))
            for (const std::size_t reader : readers[id])
                found.emplace(reader, keyOf(index, reader));
    std::vector<std::pair<Key, std::size_t>> edges;
    for (const auto& [to, key] : found)
        edges.emplace_back(key, to);
    std::sort(edges.begin(), edges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Paths result;
    for (const auto& entry : edges)
        result.push_back((*paths)[entry.second]);
    return result;
}

}  // namespace Korvo
