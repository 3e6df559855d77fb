#pragma once
// The process-wide default logger. Every record names its source file, line
// and function, so log through the SPDLOG_* macros (SPDLOG_INFO, ...).

#include <spdlog/spdlog.h>

#include <string>

namespace Korvo::Internal {

// Sets the default logger's pattern so that records carry file, line and
// function. Safe to call more than once.
void configureDefaultLogger();

// Sets the level by name: trace, debug, info, warn, error, critical or off.
// Returns false (and changes nothing) for an unknown name.
bool setLogLevel(const std::string& name);

}  // namespace Korvo::Internal
