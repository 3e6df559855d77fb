#pragma once
// Writes the C++ of one resolved bundle: the header with its class
// declarations, native method and operator declarations and registration
// function, and the source with everything generated behind them. The
// emitters named below write the pieces; tests/golden/ holds both files for
// a small bundle, so the generated shape can be read without a build.

#include <ostream>
#include <string>

#include "BundleModel.h"
#include "ClassIndex.h"

namespace Korvo::BundleGen {

class BundleEmitter {
public:
    explicit BundleEmitter(const BundleModel& bundle) : bundle(bundle), index(bundle) {}

    // <Bundle>.h: includes, forward declarations, every class's declaration
    // (ClassHeaderEmitter) with bases first, the hand-written operators
    // (NativeEntryEmitter) and the registration function (RegistrationEmitter).
    std::string header() const;
    // bundle.cpp: the method tables (RegistrationEmitter), every class's
    // definitions (ClassSourceEmitter), the native entries (NativeEntryEmitter)
    // and the registration function with its listings (RegistrationEmitter).
    std::string source() const;

private:
    void headerIncludes(std::ostream& out) const;
    void forwardDeclarations(std::ostream& out) const;
    void sourceIncludes(std::ostream& out) const;

    const BundleModel& bundle;
    ClassIndex index;
};

}  // namespace Korvo::BundleGen
