// Model classes that the main module's functions take or return but whose
// Python classes, if any, come from the bundle modules: declared here for
// their entries in the shared type table only.

%{
#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Terrain/Terrain.h"
%}

%shared_ptr(Korvo::Physics::Signals::InputSignal)
%shared_ptr(Korvo::Physics::Signals::OutputSignal)
%shared_ptr(Korvo::Physics3D::Bodies::RigidBody)
%shared_ptr(Korvo::Terrain::Terrain)
%korvo_object_result(Korvo::Physics::Signals::InputSignal)
%korvo_object_result(Korvo::Physics::Signals::OutputSignal)
%korvo_object_result(Korvo::Physics3D::Bodies::RigidBody)
%korvo_object_result(Korvo::Terrain::Terrain)

namespace Korvo::Physics::Signals {
class InputSignal : public Korvo::Core::Object {};
class OutputSignal : public Korvo::Core::Object {};
}
namespace Korvo::Physics3D::Bodies {
class RigidBody : public Korvo::Core::Object {};
}
namespace Korvo::Terrain {
class Terrain : public Korvo::Core::Object {};
}
