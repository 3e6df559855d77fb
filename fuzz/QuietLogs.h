#pragma once
// Fuzz targets write no log records: formatting them would only slow every
// run down. Included by one source of each fuzz target.

#include <spdlog/spdlog.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    return 0;
}
