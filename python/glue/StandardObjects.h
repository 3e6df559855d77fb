#pragma once

#include <memory>
#include <string>

#include "korvo.runtime/Object.h"

namespace KorvoGlue {

// New objects of the standard model types, for a script that makes one
// without a model.
class StandardObjects {
public:
    // A new object of the type that `typeKey` names ("Physics::Signals::RealInputSignal"
    // or "Physics.Signals.RealInputSignal"), with the members it has before
    // any model sets them; std::runtime_error "No standard model type <key>"
    // for a key that names none.
    static std::shared_ptr<Korvo::Core::Object> create(const std::string& typeKey);
};

}  // namespace KorvoGlue
