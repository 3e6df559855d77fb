// Model classes that the main module's functions take or return and whose
// Python classes come from a bundle module (Terrain from korvo_terrain):
// the main module knows them in the shared type table only, with their
// base, and registers no second class under their names, so that a result
// is of the bundle module's class whatever the order of the imports.

%module(noproxy="1") korvo_bundle_types

%import "korvo_object.i"

%shared_ptr(Korvo::Terrain::Terrain)
namespace Korvo::Terrain {
class Terrain : public Korvo::Core::Object {};
}
