#pragma once
// What a script that shows a loaded model in the viewer application calls on
// the load result: the model's visuals, the visual updaters of its deformed
// meshes, and reloading when the model file changes.

#include <string>

#include <osg/Group>

#include "korvo.zan/Result.h"

namespace zanOSG {
class ExampleApplication;
}

namespace KorvoZan {

// Draws the visual geometries (Visuals bundle) of the model's rigid bodies,
// its terrains and the nodes of its tracks under osg_root, and prints the
// errors found on the way like a load does. True when some visual geometry
// of a rigid body was drawn; the tracks are drawn only then.
bool addVisuals(Result result, osg::Group* osg_root);

// A visual updater at priority 50 for every mesh deformer of the mapping.
void addDeformableVisualUpdaters(Result result, osg::Group* osg_root);

// Reloads the application's scene whenever the file changes on disk. Throws
// std::runtime_error "File does not exist: <path>" for a missing file.
void add_file_changed_listener(zanOSG::ExampleApplication* app, const std::string& korvofile);

}  // namespace KorvoZan
