#pragma once
// The host of a remote-control session in lock-step with its controller: it
// loads a model into a simulation with both signal listeners, serves the
// model's robots on a ZeroMQ endpoint, and steps the simulation once for
// each control request. A reset request loads the model afresh, with the
// server and its endpoint kept; when the file no longer loads, the load's
// errors are logged and the model loaded before is served on. An error
// message from the controller ends the serving.

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

#include <spdlog/spdlog.h>

#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/ZanKorvoErrorFormatter.h"
#include "korvo.zan/remote/ZimoAdapter.h"
#include "korvo.zan/remote/ZimoInputListener.h"
#include "korvo.zan/signals/InputSignalListener.h"
#include "korvo.zan/signals/OutputSignalListener.h"
#include "zanSDK/Simulation.h"
#include "zimo/Server.h"

namespace KorvoExamples {

class LockStepServer {
public:
    // Loads the model file along the bundle path and binds the endpoint;
    // a model with errors or an endpoint that cannot be bound throws.
    LockStepServer(std::string modelFile, std::string bundlePath, std::string endpoint)
        : modelFile_(std::move(modelFile)), bundlePath_(std::move(bundlePath)), endpoint_(std::move(endpoint)),
          adapter_(*this) {
        load();
    }

    // Serves until the controller sends an error message or `running` turns
    // false. Transport faults of the socket are thrown.
    void serve(const std::atomic<bool>& running) {
        while (running && !stopped_) {
            const bool handled = adapter_.manualPreFrame(simulation_->getTimeStamp());
            if (resetRequested_) {
                resetRequested_ = false;
                ++resets_;
                reload();
            }
            // One step for each control request, whose reply the step's end sends.
            if (stepping_) {
                stepping_ = false;
                simulation_->stepForward();
            }
            // While the controller is quiet, sleep on the socket until its
            // next request, looking at `running` now and then; a signal
            // (Ctrl-C) ends the wait at once.
            if (!handled) {
                adapter_.waitForRequest(kIdleWaitMs);
            }
        }
    }

    zanSDK::Simulation& simulation() const { return *simulation_; }
    int resets() const { return resets_; }
    bool stopped() const { return stopped_; }

private:
    // The input listener whose hooks ask for a step, ask for a reload and
    // stop the serving.
    class Listener : public KorvoZan::ZimoInputListener {
    public:
        Listener(LockStepServer& host, std::shared_ptr<zimo::Server>& server,
                 const std::shared_ptr<Korvo::Core::Object>& scene, double timeStep)
            : ZimoInputListener(server, scene, timeStep, true), host_(host) {}
        void autostepOnCallback() override { host_.stepping_ = true; }
        void resetCallback() override { host_.resetRequested_ = true; }
        void stopApplicationCallback() override { host_.stopped_ = true; }

    private:
        LockStepServer& host_;
    };

    class Adapter : public KorvoZan::ZimoAdapter {
    public:
        explicit Adapter(LockStepServer& host) : host_(host) {}
        std::shared_ptr<KorvoZan::ZimoInputListener> createZimoInputListener(
            const std::shared_ptr<Korvo::Core::Object>& scene, double timeStep, bool) override {
            return std::make_shared<Listener>(host_, server, scene, timeStep);
        }
        void waitForRequest(long timeoutMs) { server->poll(timeoutMs); }

    private:
        LockStepServer& host_;
    };

    // A reset's load: a model that no longer loads (its errors are printed
    // by the load) leaves the simulation and the listeners as they were, so
    // the controller's next request is answered all the same.
    void reload() {
        try {
            load();
        } catch (const std::exception& error) {
            SPDLOG_ERROR("The reset could not load the model again ({}); serving the model loaded before",
                         error.what());
        }
    }

    void load() {
        zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
        auto result = std::make_unique<KorvoZan::Result>(KorvoZan::load_korvo_file(simulation.get(), modelFile_, bundlePath_));
        if (!result->errors().empty()) {
            KorvoZan::ZanKorvoErrorFormatter formatter;
            std::string errors;
            for (const auto& error : result->errors()) {
                errors += (errors.empty() ? "" : "; ") + formatter.format(*error);
            }
            throw std::runtime_error(modelFile_ + " does not load: " + errors);
        }
        simulation->add(result->assembly());
        simulation->add(new KorvoZan::InputSignalListener(result->assembly()),
                        KorvoZan::InputSignalListener::RECOMMENDED_PRIO);
        KorvoZan::OutputSignalListenerRef outputs =
            new KorvoZan::OutputSignalListener(result->assembly(), result->korvo_object());
        simulation->add(outputs.get(), KorvoZan::OutputSignalListener::RECOMMENDED_PRIO);
        adapter_.add_listeners(simulation.get(), endpoint_, result->korvo_object(), outputs.get(),
                               simulation->getTimeStep(), true);
        result_ = std::move(result);
        simulation_ = simulation;
        stepping_ = false;
    }

    // The longest sleep on the socket between two looks at `running`.
    static constexpr long kIdleWaitMs = 100;

    std::string modelFile_;
    std::string bundlePath_;
    std::string endpoint_;
    Adapter adapter_;
    zan::ref_ptr<zanSDK::Simulation> simulation_;
    std::unique_ptr<KorvoZan::Result> result_;
    bool stepping_ = false;
    bool resetRequested_ = false;
    bool stopped_ = false;
    int resets_ = 0;
};

}  // namespace KorvoExamples
