#pragma once
// Writes the SWIG interface of a bundle's Python module (korvo_<bundle>,
// extension _korvo_<bundle>): for every class of the bundle a proxy class
// N_C with its getters, its native methods and the six dynamic members,
// and a list class B_N_C_Vector. The classes of the bundles it builds on go
// into a second interface that the first imports: they enter the shared
// type table, with their bases, but get no Python class of their own.

#include <string>
#include <vector>

#include "BundleModel.h"

namespace Korvo::BundleGen {

class SwigEmitter {
public:
    explicit SwigEmitter(const BundleModel& bundle);

    // "korvo_robotics" for the Robotics bundle.
    std::string moduleName() const;
    // The module's interface; it imports basesInterface() as basesFile.
    std::string moduleInterface(const std::string& basesFile) const;
    std::string basesInterface() const;

private:
    const BundleModel& bundle;
};

}  // namespace Korvo::BundleGen
