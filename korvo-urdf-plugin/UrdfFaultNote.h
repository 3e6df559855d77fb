#pragma once
// The note under an import error for a robot description that urdfdom
// rejects: the first joint whose kind URDF does not know (with the kinds it
// does) or whose parent or child is not a link of the robot (with the
// nearest link names). Read with urdfdom's own XML reader, only when
// urdfdom has refused the text, whose nesting has been bounded before.

#include <string>

namespace Korvo::Plugins::Urdf {

class UrdfFaultNote {
public:
    // Empty when no such joint is found.
    static std::string describe(const std::string& description);
};

}  // namespace Korvo::Plugins::Urdf
