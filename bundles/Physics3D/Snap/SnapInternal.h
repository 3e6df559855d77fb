#pragma once
// Small helpers that more than one source of the snapping solver uses: the
// names in its trace and warning messages (empty where there is no object to
// name), the world connector, and a model object as the value a dynamic
// setter takes.

#include <memory>
#include <string>

#include "bundles/Physics3D/Snap/SnapFrame.h"

namespace Korvo::Physics3D::Snap::Internal {

// The world connector: the one unowned connector of that name.
inline bool isWorld(const std::shared_ptr<Charges::MateConnector>& connector) {
    return connector && !connector->getOwner() && connector->getName() == "Physics3D.Charges.World";
}

inline std::string nameOf(const Korvo::Core::Object* object) {
    return object ? object->getName() : std::string();
}

// A transform goes by the body or system that owns it.
inline std::string ownerName(const Korvo::Core::Object& object) { return nameOf(object.getOwner().get()); }

inline std::string transformOwnerName(const std::shared_ptr<SnapFrame>& frame) {
    return frame ? ownerName(*frame->transform) : std::string();
}

inline Korvo::Core::Any objectValue(std::shared_ptr<Korvo::Core::Object> object) {
    return Korvo::Core::Any(std::move(object));
}

}  // namespace Korvo::Physics3D::Snap::Internal
