#include "korvo.utils/Logging.h"

namespace Korvo::Internal {

void configureDefaultLogger() {
    spdlog::set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%^%l%$] [%s:%# %!] %v");
}

bool setLogLevel(const std::string& name) {
    auto level = spdlog::level::from_str(name);
    // from_str answers "off" for every unknown name; only "off" itself means off.
    if (level == spdlog::level::off && name != "off") {
        return false;
    }
    spdlog::set_level(level);
    return true;
}

}  // namespace Korvo::Internal
