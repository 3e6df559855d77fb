#pragma once
// While alive, urdfdom's messages (why it rejects a robot description, what
// it ignores) go to the process's default logger instead of the console, at
// their own level and with urdfdom's file and line; its errors are also kept,
// so that the import can report why urdfdom rejected the description.

#include <string>
#include <vector>

namespace console_bridge {
class OutputHandler;
}

namespace Korvo::Plugins::Urdf {

class UrdfdomLog {
public:
    UrdfdomLog();
    ~UrdfdomLog();
    UrdfdomLog(const UrdfdomLog&) = delete;
    UrdfdomLog& operator=(const UrdfdomLog&) = delete;

    // urdfdom's error messages on this thread since construction, in order.
    const std::vector<std::string>& errors() const { return errorTexts; }

private:
    console_bridge::OutputHandler* previous;
    std::vector<std::string> errorTexts;
    std::vector<std::string>* outer;  // where the errors went before, on this thread
};

}  // namespace Korvo::Plugins::Urdf
