#pragma once
// While alive, urdfdom's messages (why it rejects a robot description, what
// it ignores) go to the process's default logger instead of the console, at
// their own level and with urdfdom's file and line; its errors are also kept,
// so that the import can report why urdfdom rejected the description.

#include <memory>
#include <string>
#include <vector>

namespace urdf {
class ModelInterface;
}

namespace console_bridge {
class OutputHandler;
}

namespace Korvo::Plugins::Urdf {

class UrdfdomLog {
public:
    // What urdfdom made of a robot description: the model, if any, and its
    // error messages (and the text of an exception it threw), in order.
    struct Parsed {
        std::shared_ptr<urdf::ModelInterface> model;
        std::vector<std::string> errors;
    };
    // Parses the description with urdfdom, one parse at a time in the
    // process: urdfdom's log goes through one process-wide handler.
    static Parsed parse(const std::string& description);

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
