#pragma once
// Writes the C++ of one resolved bundle: the header with its class
// declarations, native method and operator declarations and registration
// function, and the source with everything generated behind them.

#include <map>
#include <string>

#include "BundleModel.h"

namespace Korvo::BundleGen {

class BundleEmitter {
public:
    explicit BundleEmitter(const BundleModel& bundle);

    std::string header() const;
    std::string source() const;

private:
    const ClassDecl& classOf(const std::string& key) const;

    const BundleModel& bundle;
    std::map<std::string, const ClassDecl*> classes;
};

}  // namespace Korvo::BundleGen
