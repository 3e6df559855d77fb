#pragma once
// The words of the "zan_solve_type" (joints) and "zan_friction_solve_type"
// (friction models) annotations: one table per engine enumeration, read both
// ways. The mapping turns a word into the engine's solve type, the scene
// export a solve type back into its word.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "zan/Constraint.h"
#include "zan/FrictionModel.h"

namespace KorvoZan::Internal {

template <typename SolveType>
struct SolveTypeWord {
    SolveType type;
    const char* word;
};

// AUTOMATIC has no word: a joint that leaves its solver to the engine is
// written without the annotation.
inline constexpr SolveTypeWord<zan::Constraint::SolveType> kJointSolveTypeWords[] = {
    {zan::Constraint::DIRECT, "DIRECT"},
    {zan::Constraint::ITERATIVE, "ITERATIVE"},
    {zan::Constraint::DIRECT_AND_ITERATIVE, "DIRECT_AND_ITERATIVE"},
};

inline constexpr SolveTypeWord<zan::FrictionModel::SolveType> kFrictionSolveTypeWords[] = {
    {zan::FrictionModel::DIRECT, "DIRECT"},
    {zan::FrictionModel::ITERATIVE, "ITERATIVE"},
    {zan::FrictionModel::SPLIT, "SPLIT"},
    {zan::FrictionModel::DIRECT_AND_ITERATIVE, "DIRECT_AND_ITERATIVE"},
};

// The solve type a word names; none for a word the table does not hold.
template <typename SolveType, std::size_t N>
constexpr std::optional<SolveType> solveTypeOfWord(const SolveTypeWord<SolveType> (&words)[N],
                                                   std::string_view word) {
    for (const auto& entry : words) {
        if (word == entry.word) {
            return entry.type;
        }
    }
    return std::nullopt;
}

// The words of the table as a warning lists them: "A, B or C".
template <typename SolveType, std::size_t N>
std::string solveTypeWordList(const SolveTypeWord<SolveType> (&words)[N]) {
    std::string list;
    for (std::size_t i = 0; i < N; ++i) {
        list += std::string(i == 0 ? "" : i + 1 == N ? " or " : ", ") + words[i].word;
    }
    return list;
}

// The word of `type`, or of `otherwise` where the table holds no word for
// `type`.
template <typename SolveType, std::size_t N>
constexpr const char* wordOfSolveType(const SolveTypeWord<SolveType> (&words)[N], SolveType type,
                                      SolveType otherwise) {
    const char* fallback = "";
    for (const auto& entry : words) {
        if (entry.type == type) {
            return entry.word;
        }
        if (entry.type == otherwise) {
            fallback = entry.word;
        }
    }
    return fallback;
}

}  // namespace KorvoZan::Internal
