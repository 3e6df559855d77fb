#pragma once
// Writes the native entries of a bundle: the functions that the evaluator's
// registries hold for its methods and operators. An entry converts its Any
// arguments by position, refuses a short argument list, calls the
// hand-written method or operator and wraps the result. Each part opens with
// a comment showing what it writes for the test bundle whose whole source is
// tests/golden/bundle.cpp.expected.

#include <ostream>
#include <string>

#include "BundleModel.h"

namespace Korvo::BundleGen {

class NativeEntryEmitter {
public:
    explicit NativeEntryEmitter(const BundleModel& bundle) : bundle(bundle) {}

    // For the header: the hand-written free operators the entries call.
    void operatorDeclarations(std::ostream& out) const;
    // For the source: an entry per method of every class, file-local, then
    // the operator entries in the bundle's namespace.
    void entries(std::ostream& out) const;

private:
    void methodEntry(std::ostream& out, const ClassDecl& decl, const MethodDecl& method) const;
    void methodArguments(std::ostream& out, const ClassDecl& decl, const MethodDecl& method) const;
    void operatorEntries(std::ostream& out) const;
    void operatorEntry(std::ostream& out, const OperatorDecl& op) const;

    const BundleModel& bundle;
};

}  // namespace Korvo::BundleGen
