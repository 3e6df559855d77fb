/*
 * Fills a viewer's simulation and scene graph from a model file, and connects them to the remote
 * control once serving has been asked for. Each build loads the model, adds its assembly, draws
 * the visuals, then fills in collision shapes for what is still undrawn. The order matters, since
 * both the fill-in and the warning search the scene root for what earlier steps put there. The
 * adapter outlives a build, while the signal listeners are made anew for each loaded assembly.
 */
#include "KorvoViewScene.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "korvo.osg/KorvoOsgApi.h"
#include "korvo.osg/OsgZimoAdapter.h"
#include "korvo.zan/signals/InputSignalListener.h"
#include "korvo.zan/signals/OutputSignalListener.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zan/RigidBody.h"
#include "zanCollide/HeightField.h"
#include "zanOSG/ExampleApplication.h"
#include "zanOSG/GeometryVisual.h"
#include "zanOSG/Visuals.h"
#include "zanTerrain/Terrain.h"
#include "zanSDK/Assembly.h"

namespace KorvoExamples {

namespace {

// Goes depth first: an assembly's own bodies come before those of its nested assemblies, and the
// list is appended to, not cleared.
void collectBodies(const zanSDK::Assembly& assembly, std::vector<zan::RigidBody*>& bodies) {
    for (const auto& body : assembly.getRigidBodies()) {
        bodies.push_back(body.get());
    }
    for (const auto& member : assembly.getAssemblies()) {
        collectBodies(*member, bodies);
    }
}

// Draws the collision geometries of the bodies that nothing draws yet.
// Height fields are left out: terrains have renderers of their own.
void drawUndrawnBodies(const zanSDK::Assembly& assembly, osg::Group* root) {
    // Taken once, before the loop adds visuals, so the test sees only what was drawn beforehand.
    const std::vector<zanCollide::Geometry*> drawn = zanOSG::GeometryVisual::findGeometries(root);
    auto isDrawn = [&](const zanCollide::GeometryRef& geometry) {
        return std::find(drawn.begin(), drawn.end(), geometry.get()) != drawn.end();
    };
    std::vector<zan::RigidBody*> bodies;
    collectBodies(assembly, bodies);
    for (zan::RigidBody* body : bodies) {
        const auto& geometries = body->getGeometries();
        // One drawn geometry is enough to skip the whole body: with 1 of 3 drawn, the other 2 stay
        // hidden.
        if (std::any_of(geometries.begin(), geometries.end(), isDrawn)) {
            continue;
        }
        for (const auto& geometry : geometries) {
            if (!dynamic_cast<const zanCollide::HeightField*>(geometry->getShape())) {
                zanOSG::createVisual(geometry.get(), root);
            }
        }
    }
}

// A model with nothing to draw shows an empty picture: the log says why.
void warnWhenNothingIsDrawn(const KorvoZan::Result& result, osg::Group* root, const zanSDK::Simulation& simulation) {
    // Terrains are looked up in the simulation, because their height fields get no visual here.
    if (!zanOSG::GeometryVisual::findGeometries(root).empty() || !zanTerrain::Terrain::findAll(&simulation).empty()) {
        return;
    }
    if (!result.errors().empty()) {
        SPDLOG_WARN("Nothing is drawn: the model did not load (its errors are printed above)");
        return;
    }
    std::vector<zan::RigidBody*> bodies;
    collectBodies(*result.assembly(), bodies);
    if (bodies.empty()) {
        SPDLOG_WARN("Nothing is drawn: the model has no 3-D body (Physics3D.Bodies.RigidBody); one-dimensional "
                    "parts such as shafts and drive trains have no shape to draw");
        return;
    }
    std::string names;
    // Names at most five bodies: with 7 in the model, the list is the first 5 followed by ", ...".
    for (std::size_t i = 0; i < bodies.size() && i < 5; ++i) {
        names += (i == 0 ? "" : ", ") + bodies[i]->getName().str();
    }
    if (bodies.size() > 5) names += ", ...";
    SPDLOG_WARN("Nothing is drawn: no body of the model has a shape or a visual geometry to draw ({}); a shape the "
                "load left out (a mesh it could not read) is named in a warning or an error above",
                names);
}

}  // namespace

KorvoViewScene::KorvoViewScene(std::string modelFile, std::string bundlePath)
    : modelFile_(std::move(modelFile)), bundlePath_(std::move(bundlePath)) {}

KorvoViewScene::~KorvoViewScene() = default;

void KorvoViewScene::serve(const std::string& endpoint) {
    endpoint_ = endpoint;
    // A repeated call changes the endpoint for the next build but keeps the adapter.
    if (!adapter_) {
        adapter_ = new KorvoZan::OsgZimoAdapter;
    }
}

void KorvoViewScene::build(zanOSG::ExampleApplication& app) {
    zanSDK::Simulation* simulation = app.getSimulation();
    KorvoZan::Result result = KorvoZan::load_korvo_file(simulation, modelFile_, bundlePath_);
    // Stored before the steps that follow, so the result can still be read when serving throws.
    lastResult_ = result;
    simulation->add(result.assembly());
    KorvoZan::addVisuals(result, app.getSceneRoot());
    drawUndrawnBodies(*result.assembly(), app.getSceneRoot());
    warnWhenNothingIsDrawn(result, app.getSceneRoot(), *simulation);
    KorvoZan::addDeformableVisualUpdaters(result, app.getSceneRoot());
    if (adapter_) {
        simulation->add(new KorvoZan::InputSignalListener(result.assembly()),
                        KorvoZan::InputSignalListener::RECOMMENDED_PRIO);
        // Held by reference here because both the simulation and the adapter are given the same
        // listener.
        zan::ref_ptr<KorvoZan::OutputSignalListener> outputs =
            new KorvoZan::OutputSignalListener(result.assembly(), result.korvo_object());
        simulation->add(outputs.get(), KorvoZan::OutputSignalListener::RECOMMENDED_PRIO);
        try {
            adapter_->add_listeners(&app, simulation, endpoint_, result.korvo_object(), outputs.get());
            serveError_.clear();
        } catch (const std::exception& error) {
            // The reason is kept for serveError() and the exception still reaches the caller; by
            // then the model is already in the simulation and drawn.
            serveError_ = error.what();
            throw;
        }
    }
}

}  // namespace KorvoExamples
