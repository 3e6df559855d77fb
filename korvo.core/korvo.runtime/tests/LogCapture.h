#pragma once
// Swaps the default logger for one that keeps the formatted messages, so a
// test can check what was logged; the previous logger returns on destruction.

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Korvo::Testing {

class LogCapture {
public:
    LogCapture() : previous(spdlog::default_logger()) {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream);
        sink->set_pattern("%l|%v");
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(previous); }

    // One "level|message" entry per record.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(stream.str());
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& line : lines()) {
            if (line.rfind("error|", 0) == 0) out.push_back(line.substr(6));
        }
        return out;
    }

private:
    std::shared_ptr<spdlog::logger> previous;
    std::ostringstream stream;
};

}  // namespace Korvo::Testing
