#pragma once
// Fuzz targets write no log records: formatting them would only slow every
// run down, and a target that decodes frames would print one of protobuf's
// per malformed string field ("invalid UTF-8"), thousands an hour. Included
// by one source of each fuzz target.

#include <google/protobuf/stubs/logging.h>
#include <spdlog/spdlog.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    // A null handler drops them; fatal ones still end the process.
    google::protobuf::SetLogHandler(nullptr);
    return 0;
}
