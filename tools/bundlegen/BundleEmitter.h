#pragma once
// Writes the C++ of one resolved bundle: the header with its class
// declarations, native method and operator declarations and registration
// function, and the source with everything generated behind them.

#include <map>
#include <set>
#include <string>

#include "BundleModel.h"

namespace Korvo::BundleGen {

struct EmitOptions {
    // Entries refuse an empty object argument (returning Undefined) unless
    // the method is listed here: "Math::AffineTransform::from" for all of its
    // object parameters, "Math::AffineTransform::fromAxes:2" for one.
    bool requireObjects = false;
    std::set<std::string> acceptEmpty;
};

class BundleEmitter {
public:
    BundleEmitter(const BundleModel& bundle, EmitOptions options);

    std::string header() const;
    std::string source() const;

private:
    const ClassDecl& classOf(const std::string& key) const;

    const BundleModel& bundle;
    EmitOptions options;
    std::map<std::string, const ClassDecl*> classes;
};

}  // namespace Korvo::BundleGen
