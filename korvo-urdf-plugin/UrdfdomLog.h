#pragma once
// While alive, urdfdom's messages (why it rejects a robot description, what
// it ignores) go to the process's default logger instead of the console, at
// their own level and with urdfdom's file and line.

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

private:
    console_bridge::OutputHandler* previous;
};

}  // namespace Korvo::Plugins::Urdf
