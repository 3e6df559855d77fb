/*
 * Connects a load result to the viewer, taking everything it needs from the engine mapper that the
 * result carries; a result without one is left alone. Visuals are made by a KorvoToOsgMapper that
 * lives for one call, while updaters and file listeners are handed to the simulation or the
 * application.
 */
#include "korvo.osg/KorvoOsgApi.h"

#include <spdlog/spdlog.h>

#include "korvo.osg/FileChangedListener.h"
#include "korvo.osg/KorvoToOsgMapper.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zanOSG/ExampleApplication.h"
#include "zanOSG/Visuals.h"
#include "zanUtil/TrimeshDeformer.h"

namespace KorvoZan {

bool addVisuals(Result result, osg::Group* osg_root) {
    auto zan_mapper = result.korvo_to_zan_mapper();
    if (!zan_mapper) {
        return false;
    }
    auto reporter = std::make_shared<Korvo::ErrorReporter>();
    KorvoToOsgMapper mapper(zan_mapper, osg_root, reporter);
    const bool drawn = mapper.mapObject(result.korvo_object());
    // Errors are printed whether or not something was drawn, since one bad mesh does not stop the
    // others.
    Internal::report_errors(reporter->getErrors());
    if (drawn) {
        for (const auto& track : zan_mapper->getTracks()) {
            for (const auto& node : track->nodes()) {
                zanOSG::createVisual(node->getRigidBody(), osg_root, 1.0, false);
            }
        }
    }
    return drawn;
}

void addDeformableVisualUpdaters(Result result, osg::Group* osg_root) {
    auto zan_mapper = result.korvo_to_zan_mapper();
    if (!zan_mapper) {
        return;
    }
    for (const auto& listener : zan_mapper->getEventListeners()) {
        // Listeners of other types give null here and are skipped.
        if (auto deformer = dynamic_cast<zanUtil::TrimeshDeformer*>(listener.get())) {
            zan::ref_ptr<zanSDK::EventListener> updater = zanOSG::createVisualUpdater(deformer, osg_root);
            zan_mapper->getSimulation()->add(updater.get(), KorvoToOsgMapper::VISUALS_PRIORITY);
        }
    }
}

void add_file_changed_listener(zanOSG::ExampleApplication* app, const std::string& korvofile) {
    // Built before the application is checked, so a missing file throws even when there is no
    // application.
    zan::ref_ptr<FileChangedListener> listener = new FileChangedListener(korvofile);
    if (!app) {
        SPDLOG_ERROR("No application to watch {} for", korvofile);
        return;
    }
    app->addListener(listener.get());
}

}  // namespace KorvoZan
