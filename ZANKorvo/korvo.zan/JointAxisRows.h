#pragma once
// Which axis of a mate's deformation and damping families each engine row of
// a joint stands for: one list per joint kind, row 0 first. The mapping sets
// every row of a mate's joint from its axis (JointRegularization); the scene
// export writes every row back under its axis, in the order of kMateAxes.

#include <optional>
#include <string_view>
#include <vector>

namespace KorvoZan::Internal {

using JointAxisRows = std::vector<std::string_view>;

// The axes the families name, in the order the scene export writes them.
inline const JointAxisRows kMateAxes{"along_normal",  "along_cross",  "along_main",
                                     "around_normal", "around_cross", "around_main"};

inline const JointAxisRows kHingeAxisRows{"along_normal", "along_cross", "along_main", "around_normal",
                                          "around_cross"};
inline const JointAxisRows kCylindricalAxisRows{"around_normal", "around_cross", "along_normal", "along_cross"};
inline const JointAxisRows kPrismaticAxisRows{"around_normal", "around_cross", "around_main", "along_normal",
                                              "along_cross"};
// A lock holds every axis, its rows in the order of the families.
inline const JointAxisRows kLockAxisRows = kMateAxes;

// The row of a joint kind that stands for `axis`; none where the kind keeps
// that axis free.
inline std::optional<unsigned int> rowOfAxis(const JointAxisRows& rows, std::string_view axis) {
    for (unsigned int row = 0; row < rows.size(); ++row) {
        if (rows[row] == axis) {
            return row;
        }
    }
    return std::nullopt;
}

}  // namespace KorvoZan::Internal
