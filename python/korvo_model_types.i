// Model classes that the main module's functions take or return and that
// no bundle module has a Python class for: declared here for their entries
// in the shared type table and their (empty) Python classes, which offer
// the interface of Object.

%{
#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Terrain/Terrain.h"
%}

%shared_ptr(Korvo::Physics::Signals::InputSignal)
%shared_ptr(Korvo::Physics::Signals::OutputSignal)
%shared_ptr(Korvo::Physics3D::Bodies::RigidBody)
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
