#include "korvo-urdf-plugin/UrdfdomLog.h"

#include <console_bridge/console.h>
#include <spdlog/spdlog.h>

namespace Korvo::Plugins::Urdf {

namespace {

// Where this thread's urdfdom errors are kept: console_bridge has one
// handler for the whole process, so each thread's parse keeps its own.
// Set and restored by UrdfdomLog alone.
thread_local std::vector<std::string>* keptErrors = nullptr;

class ToDefaultLogger : public console_bridge::OutputHandler {
public:
    void log(const std::string& text, console_bridge::LogLevel level, const char* filename, int line) override {
        const auto spdlogLevel = toSpdlog(level);
        spdlog::default_logger_raw()->log(spdlog::source_loc{filename, line, "urdf::parseURDF"}, spdlogLevel, "{}",
                                          text);
        if (spdlogLevel == spdlog::level::err && keptErrors) {
            keptErrors->push_back(text);
        }
    }

private:
    static spdlog::level::level_enum toSpdlog(console_bridge::LogLevel level) {
        switch (level) {
            case console_bridge::CONSOLE_BRIDGE_LOG_DEBUG: return spdlog::level::debug;
            case console_bridge::CONSOLE_BRIDGE_LOG_INFO: return spdlog::level::info;
            case console_bridge::CONSOLE_BRIDGE_LOG_WARN: return spdlog::level::warn;
            default: return spdlog::level::err;
        }
    }
};

// Stateless and never destroyed before the process ends, so console_bridge
// can never be left holding a handler that is gone.
console_bridge::OutputHandler& toDefaultLogger() {
    static ToDefaultLogger handler;
    return handler;
}

}  // namespace

UrdfdomLog::UrdfdomLog() : previous(console_bridge::getOutputHandler()), outer(keptErrors) {
    console_bridge::useOutputHandler(&toDefaultLogger());
    keptErrors = &errorTexts;
}

UrdfdomLog::~UrdfdomLog() {
    keptErrors = outer;
    console_bridge::useOutputHandler(previous);
}

}  // namespace Korvo::Plugins::Urdf
