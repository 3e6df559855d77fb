#pragma once
// Words every error of a load: the engine layer's codes 1 to 14 from their
// table, every other code as the core's formatter words it.

#include <string>

#include "korvo.error/ErrorFormatter.h"

namespace KorvoZan {

class ZanKorvoErrorFormatter : public Korvo::ErrorFormatter {
public:
    std::string visitError(const Korvo::Error& error) override;
    std::string visitStringParameterError(const Korvo::StringParameterError& error) override;
    ~ZanKorvoErrorFormatter() override;
};

}  // namespace KorvoZan
