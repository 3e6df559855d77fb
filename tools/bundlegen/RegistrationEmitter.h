#pragma once
// Writes what registers a bundle with an evaluator context: the per-class
// method tables, the exported registration function, and the two listings
// tests read (what it registers, in order, and every generated class with
// its members). Each part opens with a comment showing what it writes for
// the test bundle whose whole source is tests/golden/bundle.cpp.expected.

#include <ostream>
#include <string>
#include <vector>

#include "BundleModel.h"
#include "ClassIndex.h"

namespace Korvo::BundleGen {

class RegistrationEmitter {
public:
    RegistrationEmitter(const BundleModel& bundle, const ClassIndex& index) : bundle(bundle), index(index) {}

    // For the header: the registration function and the listings.
    void declarations(std::ostream& out) const;
    // For the source, before the classes: one table per class.
    void methodTables(std::ostream& out) const;
    // For the source, after the native entries.
    void definitions(std::ostream& out) const;

private:
    // One registry entry: the statement that enters it, and how the
    // registration order lists it.
    struct Registration {
        std::string statement;
        std::string listed;
    };
    std::vector<Registration> registrations() const;

    void registrationFunction(std::ostream& out, const std::vector<Registration>& entries) const;
    void registrationOrder(std::ostream& out, const std::vector<Registration>& entries) const;
    void generatedClasses(std::ostream& out) const;

    const BundleModel& bundle;
    const ClassIndex& index;
};

}  // namespace Korvo::BundleGen
