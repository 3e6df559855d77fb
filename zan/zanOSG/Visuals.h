#pragma once
// Drawing engine objects: visual nodes for geometries and bodies that
// follow them as the simulation moves them, and the visual updater of a
// deformed triangle mesh.

#include <osg/Group>
#include <osg/Node>

#include "zan/RigidBody.h"
#include "zan/ref_ptr.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/EventListener.h"
#include "zanUtil/TrimeshDeformer.h"

namespace zanOSG {

// Adds under `root` a node that draws the geometry's shapes where the
// geometry is. detailRatio scales the fineness of round shapes; createAxes
// adds the geometry's x, y and z axes as red, green and blue lines; a sensor
// geometry is drawn only with evenIfSensor. Returns the node, or null when
// nothing was added (no geometry or root, or a sensor left out); a geometry
// without shape gets a node that draws nothing.
osg::Node* createVisual(zanCollide::Geometry* geometry, osg::Group* root, double detailRatio = 1.0,
                        bool createAxes = false, bool evenIfSensor = false);

// The visuals of every geometry of the body (sensors left out), in one
// group under `root` named after the body. Returns that group, or null for
// no body or root.
osg::Node* createVisual(zan::RigidBody* body, osg::Group* root, double detailRatio = 1.0, bool createAxes = false);

// A step listener (last step) that draws the deformer's mesh under `root`
// as the deformation leaves it. The caller adds it to the simulation.
zan::ref_ptr<zanSDK::EventListener> createVisualUpdater(zanUtil::TrimeshDeformer* deformer, osg::Group* root);

} // namespace zanOSG
