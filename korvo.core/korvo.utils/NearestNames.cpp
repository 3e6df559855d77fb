/*
 * Ranks candidate names by edit distance to one name and words the best as a question. Each call
 * to consider scores one candidate through distance and keeps it if it is near enough. closest
 * then sorts a copy of what was kept, so more candidates may still be added afterwards, and
 * didYouMean turns its result into text.
 */
#include "korvo.utils/NearestNames.h"

#include <algorithm>
#include <numeric>

namespace Korvo::Internal {

std::size_t NearestNames::distance(const std::string& a, const std::string& b, std::size_t limit) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    // Each edit changes the length by at most one, so the length gap alone can rule a pair out
    // before any row is built.
    if ((n > m ? n - m : m - n) > limit) {
        return limit + 1;
    }
    // Three rows of the optimal-string-alignment table: two back for swaps.
    std::vector<std::size_t> before(m + 1), previous(m + 1), current(m + 1);
    std::iota(previous.begin(), previous.end(), std::size_t(0));
    for (std::size_t i = 1; i <= n; ++i) {
        current[0] = i;
        std::size_t rowLeast = current[0];
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
            // Swapped neighbours cost one edit: "form" and "from" are 1 apart, not 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
            rowLeast = std::min(rowLeast, current[j]);
        }
        // A row's least never drops below the limit again, even through a swap, which adds one to
        // a row two back.
        if (rowLeast > limit) {
            return limit + 1;
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return std::min(previous[m], limit + 1);
}

namespace {

// Rounds down: five bytes allow 1 edit, six allow 2.
std::size_t limitFor(const std::string& text) {
    return std::max<std::size_t>(1, text.size() / 3);
}

}  // namespace

NearestNames::NearestNames(std::string name_, std::string shortName_)
    : name(std::move(name_)), shortName(shortName_.empty() ? name : std::move(shortName_)) {}

void NearestNames::consider(const std::string& candidate, const std::string& candidateShortName) {
    if (candidate.empty() || candidate == name) {
        return;
    }
    // Only kept candidates are found here; a rejected one is weighed again if offered again.
    for (const auto& seen : candidates) {
        if (seen.text == candidate) {
            return;
        }
    }
    // Twice the edits, and one more when only the short names are close:
    // a full name as close ranks first.
    const std::size_t far = std::size_t(-1);
    std::size_t best = far;
    if (const std::size_t d = distance(name, candidate, limitFor(name)); d <= limitFor(name)) {
        best = 2 * d;
    }
    const std::string& candidateShort = candidateShortName.empty() ? candidate : candidateShortName;
    // A short name one edit off scores 3 against 2 for a full name, but an exact short name scores
    // 1.
    if (const std::size_t d = distance(shortName, candidateShort, limitFor(shortName)); d <= limitFor(shortName)) {
        best = std::min(best, 2 * d + 1);
    }
    if (best != far) {
        candidates.push_back({candidate, best});
    }
}

std::vector<std::string> NearestNames::closest(std::size_t count) const {
    std::vector<Candidate> sorted = candidates;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    // Only the closest: a farther name beside a close one is noise.
    std::vector<std::string> names;
    // Scores 2, 2, 3 yield two names. The size test comes first, so sorted[0] exists when read.
    for (std::size_t i = 0; i < sorted.size() && i < count && sorted[i].distance == sorted[0].distance; ++i) {
        names.push_back(sorted[i].text);
    }
    return names;
}

std::string NearestNames::didYouMean(const std::vector<std::string>& names) {
    if (names.empty()) {
        return std::string();
    }
    std::string text = "did you mean " + names[0];
    for (std::size_t i = 1; i < names.size(); ++i) {
        text += (i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text + "?";
}

}  // namespace Korvo::Internal
