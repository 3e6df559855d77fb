#pragma once
// Sends the replies that carry simulation results. In the last event of a
// step, or when called directly for a sensor request, it sends the reply the
// server owes, if it owes one: a reset message when a reset is pending, else
// a sensor message built from the robot output signals of the output queue.

#include <memory>
#include <string>

#include "korvo.zan/signals/ClassMemo.h"
#include "zan/ref_ptr.h"
#include "zanSDK/StepEventListener.h"

namespace zimo {
class Server;
}
namespace Korvo::Robotics::Signals {
class RobotOutputSignal;
}

namespace KorvoZan {

class ZimoOutputListener : public zanSDK::StepEventListener {
public:
    // Add the listener at this priority, after the output signal listener.
    static constexpr int RECOMMENDED_PRIO = 90;

    explicit ZimoOutputListener(std::shared_ptr<zimo::Server>& server);

    // The next owed reply is a reset message instead of sensor values.
    void sendResetMessage();
    // Never called by the engine; it only logs.
    void post(const zan::TimeStamp& time) override;
    void last(const zan::TimeStamp& time) override;

    // The short name of the robot whose output made the signal, or empty.
    static std::string robot_name_from(const Korvo::Robotics::Signals::RobotOutputSignal& signal);

protected:
    ~ZimoOutputListener() override;

private:
    void sendSensors(const zan::TimeStamp& time);

    std::shared_ptr<zimo::Server> server;
    bool reset_pending = false;
    // Whether signals of a class are robot output signals.
    Internal::ClassMemo<bool> robot_signal_classes;
    // Which sendable value class, if any, sensor values of a class are.
    Internal::ClassMemo<int> sensor_value_classes;
};

using ZimoOutputListenerRef = zan::ref_ptr<ZimoOutputListener>;

}  // namespace KorvoZan
