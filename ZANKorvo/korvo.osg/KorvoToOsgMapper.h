#pragma once
// Makes the visuals of a loaded model, for one addVisuals call: walks the
// evaluated object tree and, for every visual geometry (Visuals bundle) of
// a rigid body, builds an engine geometry with collisions off, attaches it
// to the engine body that the engine mapping made and has the viewer
// integration draw it under the root group. Shapes come from the shape
// cache (a "uuid" annotation naming a cached shape with render data) or
// from the geometry's members; each visual geometry is drawn once. Visual
// geometries neither collide nor weigh. Terrains
// get a voxel renderer. Mesh faults are reported to the error reporter.

#include <memory>

#include <osg/Group>

#include "korvo.error/ErrorReporter.h"
#include "korvo.utils/InsertionOrderedMap.h"
#include "zan/ref_ptr.h"
#include "zanCollide/Geometry.h"

namespace Korvo::Core {
class Object;
}
namespace Korvo::Physics3D {
class System;
}
namespace Korvo::Physics3D::Bodies {
class RigidBody;
}
namespace Korvo::Terrain {
class Terrain;
}
namespace Korvo::Visuals::Geometries {
class Box;
class ConvexMesh;
class Cylinder;
class ExternalTriMeshGeometry;
class Geometry;
class Sphere;
}  // namespace Korvo::Visuals::Geometries

namespace KorvoZan {

class KorvoToZanMapper;

class KorvoToOsgMapper {
public:
    // Listener priority of what the viewer side adds to the simulation.
    static constexpr int VISUALS_PRIORITY = 50;

    KorvoToOsgMapper(std::shared_ptr<KorvoToZanMapper> korvo_to_zan_mapper, osg::Group* osg_root,
                     std::shared_ptr<Korvo::ErrorReporter> error_reporter);

    // True when some visual geometry of a rigid body was drawn. Anything
    // but a Physics3D system gets no visuals.
    bool mapObject(std::shared_ptr<Korvo::Core::Object> object);
    // Member systems, then member rigid bodies, then member terrains.
    bool mapSystem(const std::shared_ptr<Korvo::Physics3D::System>& system);
    // Cached shapes first, then the geometries drawn from their members.
    bool mapBody(const std::shared_ptr<Korvo::Physics3D::Bodies::RigidBody>& body);
    void mapTerrain(const std::shared_ptr<Korvo::Terrain::Terrain>& terrain);

    zan::ref_ptr<zanCollide::Geometry> mapBox(const Korvo::Visuals::Geometries::Box& box);
    zan::ref_ptr<zanCollide::Geometry> mapCylinder(const Korvo::Visuals::Geometries::Cylinder& cylinder);
    zan::ref_ptr<zanCollide::Geometry> mapSphere(const Korvo::Visuals::Geometries::Sphere& sphere);
    zan::ref_ptr<zanCollide::Geometry> mapConvexMesh(const Korvo::Visuals::Geometries::ConvexMesh& convex);
    // A path that is not absolute is error 5, a file that gives no mesh
    // error 6; both return an unnamed geometry without shape.
    zan::ref_ptr<zanCollide::Geometry> mapExternalTriMeshGeometry(
        const Korvo::Visuals::Geometries::ExternalTriMeshGeometry& mesh);
    // Name, local transform, collisions off, and a sensor, so that the
    // geometry adds no mass to its body.
    void mapGeometry(const Korvo::Visuals::Geometries::Geometry& visual,
                     const zan::ref_ptr<zanCollide::Geometry>& geometry);

private:
    // A new geometry of the shape (none for null) with the common settings.
    zan::ref_ptr<zanCollide::Geometry> withShape(zanCollide::Shape* shape,
                                                 const Korvo::Visuals::Geometries::Geometry& visual);
    // The cached shapes that the geometry's "uuid" annotations name: the
    // first one with render data is drawn. True when one was.
    bool mapCachedShape(const std::shared_ptr<Korvo::Visuals::Geometries::Geometry>& visual, zan::RigidBody& body);
    // Each member of type T not drawn yet, built by `build`.
    template <typename T, typename Build>
    bool mapMembersOfType(const Korvo::Physics3D::Bodies::RigidBody& body, zan::RigidBody& engine_body, Build build);
    // Adds the geometry to the body, draws it and enters it in the table.
    void attachAndDraw(const std::shared_ptr<Korvo::Core::Object>& visual,
                       const zan::ref_ptr<zanCollide::Geometry>& geometry, zan::RigidBody& body);
    // Reports an engine-layer error at the mesh's member declaration.
    void reportMeshError(const Korvo::Visuals::Geometries::ExternalTriMeshGeometry& mesh, unsigned long code);

    std::shared_ptr<KorvoToZanMapper> korvo_to_zan_mapper;
    osg::Group* osg_root;
    std::shared_ptr<Korvo::ErrorReporter> error_reporter;
    // Keyed by object identity; an entry is never replaced.
    Korvo::Internal::InsertionOrderedMap<std::shared_ptr<Korvo::Core::Object>, zan::ref_ptr<zanCollide::Geometry>>
        visual_geometries;
};

}  // namespace KorvoZan
