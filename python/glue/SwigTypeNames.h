#pragma once

#include <string>
#include <typeinfo>
#include <vector>

namespace KorvoGlue {

// The names under which SWIG's shared type table records a class: every
// module that knows a class records its mangled name, only some its spelled
// name.
class SwigTypeNames {
public:
    // The mangled name of std::shared_ptr< `type` > *, `type` spelled with
    // its namespaces ("Korvo::Core::Object").
    static std::string sharedPointerMangled(const std::string& type);
    // Its spelled name, "std::shared_ptr< `type` > *".
    static std::string sharedPointerSpelled(const std::string& type);
    // The mangled name of a pointer to the run-time type `type`; "_p_"
    // alone when its name cannot be demangled.
    static std::string pointerMangled(const std::type_info& type);
    // The spellings of a type entry's name ("zanSDK::Simulation *|Simulation *"),
    // each without its pointer, in order.
    static std::vector<std::string> spellings(const std::string& entry);
};

}  // namespace KorvoGlue
