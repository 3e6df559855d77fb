#pragma once
// Names close to a mistyped one, for the "did you mean" of a note: the
// candidates within a few edits (insertions, deletions, substitutions and
// swaps of neighbours) of the name, closest first. Only an error's note
// asks, so nothing here runs while a model loads without errors.

#include <string>
#include <vector>

namespace Korvo::Internal {

class NearestNames {
public:
    // The number of edits between two texts; counting stops past `limit`,
    // which is returned for anything farther.
    static std::size_t distance(const std::string& a, const std::string& b, std::size_t limit);

    // `shortName` is the name's last segment when it is qualified, so that
    // a type written without (or with the wrong) namespace finds its own.
    explicit NearestNames(std::string name, std::string shortName = std::string());

    // Weighs a candidate by its full text, and by `shortName` against the
    // name's short form; either is close within a third of its length (at
    // least one edit). A candidate seen before, or the name itself, is skipped.
    void consider(const std::string& candidate, const std::string& shortName = std::string());

    // At most `count` of the candidates that are closest, all equally close
    // (a full name ranks before one close only by its last segment), in the
    // order considered; none when none is close.
    std::vector<std::string> closest(std::size_t count = 3) const;

    // "did you mean a?", "did you mean a or b?", "did you mean a, b or c?";
    // empty for no names.
    static std::string didYouMean(const std::vector<std::string>& names);

private:
    struct Candidate {
        std::string text;
        std::size_t distance;
    };
    std::string name;
    std::string shortName;
    std::vector<Candidate> candidates;
};

}  // namespace Korvo::Internal
