#include "korvo-urdf-plugin/UrdfdomLog.h"

#include <console_bridge/console.h>
#include <spdlog/spdlog.h>
#include <urdf_parser/urdf_parser.h>

#include <exception>
#include <mutex>

#include "korvo.utils/ForkSafeMutex.h"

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

// The XML reader steps over a multi-byte character whole, also one cut off
// at the end of the text: NULs after the text end its reading there, as the
// nesting check reads it.
std::shared_ptr<urdf::ModelInterface> parsed(const std::string& description, std::vector<std::string>& errors) {
    try {
        return urdf::parseURDF(description + std::string(4, '\0'));
    } catch (const std::exception& error) {
        SPDLOG_ERROR("urdfdom failed on the robot description: {}", error.what());
        errors.push_back(error.what());
        return nullptr;
    }
}

// The description with every '%' written as a full-width percent sign.
std::string withoutPercentSigns(const std::string& description) {
    std::string text;
    for (char c : description) {
        if (c == '%') {
            text += "\xEF\xBC\x85";
        } else {
            text += c;
        }
    }
    return text;
}

// The description parsed with urdfdom's log taken: the errors it logged
// come before an exception's text.
UrdfdomLog::Parsed logged(const std::string& description) {
    UrdfdomLog::Parsed result;
    UrdfdomLog log;
    result.model = parsed(description, result.errors);
    result.errors.insert(result.errors.begin(), log.errors().begin(), log.errors().end());
    return result;
}

}  // namespace

UrdfdomLog::Parsed UrdfdomLog::parse(const std::string& description) {
    static Korvo::Internal::ForkSafeMutex oneParseAtATime;
    const std::lock_guard<Korvo::Internal::ForkSafeMutex> hold(oneParseAtATime);
    if (description.find('%') == std::string::npos) {
        return logged(description);
    }
    // urdfdom writes some values it cannot read into the format of its log
    // message, where a '%' would be read as a printf directive ("%s" reads
    // arguments that are not there). Its messages therefore come from a
    // copy in which each '%' is a full-width percent sign, and the model
    // from the description itself, read with the log switched off.
    Parsed result = logged(withoutPercentSigns(description));
    console_bridge::OutputHandler* previous = console_bridge::getOutputHandler();
    console_bridge::noOutputHandler();
    std::vector<std::string> unlogged;
    result.model = parsed(description, unlogged);
    console_bridge::useOutputHandler(previous);
    return result;
}

UrdfdomLog::UrdfdomLog() : previous(console_bridge::getOutputHandler()), outer(keptErrors) {
    console_bridge::useOutputHandler(&toDefaultLogger());
    keptErrors = &errorTexts;
}

UrdfdomLog::~UrdfdomLog() {
    keptErrors = outer;
    console_bridge::useOutputHandler(previous);
}

}  // namespace Korvo::Plugins::Urdf
