// Decodes arbitrary bytes as one remote-control frame and calls every
// accessor of the message it gives, with the names the frame holds and with
// one it does not; and reads them as a controller's connection would carry
// them to the server. A fault is a crash, a sanitizer report, a leak, an
// exception the accessors do not declare, or an encoding that does not read
// back as itself.

#include "QuietLogs.h"
#include "zimo/ControlMessage.h"
#include "zimo/ErrorMessage.h"
#include "zimo/HandshakeMessage.h"
#include "zimo/MessageSerializer.h"
#include "zimo/SensorMessage.h"
#include "zimo/ZmtpPeer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string absent = "\x01no such name";

// Runs one accessor; the faults it declares (a missing name or index, a
// value of another kind) are answers, not findings.
template <typename Call>
void tolerate(Call call) {
    try {
        call();
    } catch (const std::out_of_range&) {
    } catch (const std::runtime_error&) {
    }
}

template <typename Map>
std::vector<std::string> keysOf(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& entry : map) keys.push_back(entry.first);
    keys.push_back(absent);
    return keys;
}

// The keys of the inner map that inner() picks from an object of the frame,
// and the absent name; only the absent name for an object not in the frame.
template <typename Objects, typename Inner>
std::vector<std::string> innerKeysOf(const Objects& objects, const std::string& object, Inner inner) {
    const auto found = objects.find(object);
    return found == objects.end() ? std::vector<std::string>{absent} : keysOf(inner(found->second));
}

const auto sensorsOf = [](const auto& object) -> const auto& { return object.sensors(); };
const auto eventsOf = [](const auto& object) -> const auto& { return object.controlevents(); };

void readHandshake(const zimo::HandshakeMessage& message, const std::string& bytes) {
    (void)message.controlType();
    (void)message.simulationSettings();
    zimo::protobuf::HandshakeMessage raw;
    raw.ParseFromString(bytes);
    for (const auto& object : keysOf(raw.objects())) {
        tolerate([&] { message.controlsInOrder(object); });
        tolerate([&] { message.controlTypesInOrder(object); });
        tolerate([&] { message.jointSensorsInOrder(object); });
        tolerate([&] { message.jointSensors(object); });
        tolerate([&] { message.objectSensors(object); });
        tolerate([&] {
            for (const auto& event : message.controlEvents(object)) message.controlEvent(object, event);
        });
        tolerate([&] { message.controlEvent(object, absent); });
        const auto sensors = innerKeysOf(raw.objects(), object, sensorsOf);
        for (const auto& sensor : sensors) tolerate([&] { message.sensors(object, sensor); });
    }
    (void)message.objects();
}

void readControl(zimo::ControlMessage& message, const std::string& bytes) {
    zimo::protobuf::ControlMessage raw;
    raw.ParseFromString(bytes);
    for (const auto& object : keysOf(raw.objects())) {
        (void)message.has_object(object);
        const auto events = innerKeysOf(raw.objects(), object, eventsOf);
        for (const auto& event : events) {
            (void)message.hasControlEvent(object, event);
            tolerate([&] { message.controlEvent(object, event); });
        }
        tolerate([&] { message.values(object); });
        tolerate([&] { message.angles(object); });
        tolerate([&] { message.angularVelocities(object); });
        tolerate([&] { message.torques(object); });
    }
}

void readSensors(const zimo::SensorMessage& message, const std::string& bytes) {
    (void)message.simulatedTime();
    zimo::protobuf::SensorMessage raw;
    raw.ParseFromString(bytes);
    for (const auto& object : keysOf(raw.objects())) {
        tolerate([&] { message.angles(object); });
        tolerate([&] { message.angularVelocities(object); });
        tolerate([&] { message.torques(object); });
        tolerate([&] { message.objectRPY(object); });
        tolerate([&] { message.objectPosition(object); });
        const auto sensors = innerKeysOf(raw.objects(), object, sensorsOf);
        for (const auto& sensor : sensors) {
            int count = 0;
            tolerate([&] { count = static_cast<int>(message.sensor(object, sensor).size()); });
            for (int index = -1; index <= count; ++index) {
                tolerate([&] { message.sensorBool(object, sensor, index); });
                tolerate([&] { message.sensorDouble(object, sensor, index); });
                tolerate([&] { message.sensorVec3(object, sensor, index); });
            }
        }
    }
}

// The message's own encoding must decode to a message with the same encoding.
void expectStableEncoding(const zimo::Message& message) {
    const std::string encoded = message.serializeToBytes();
    const std::string again = zimo::MessageSerializer().fromBytes(encoded)->serializeToBytes();
    if (again == encoded) return;
    std::fprintf(stderr, "the encoding of %s does not read back as itself\n", message.debugString().c_str());
    std::abort();
}

void readStreams(const std::string& bytes) {
    zimo::MessageSerializer serializer;
    std::istringstream sensorStream(bytes);
    tolerate([&] { serializer.sensorMessageFromIStream(&sensorStream); });
    std::istringstream handshakeStream(bytes);
    tolerate([&] { serializer.handshakeMessageFromIStream(&handshakeStream); });
}

}  // namespace

// The bytes as a controller's connection carries them after its greeting
// and handshake, read whole and a byte at a time, each request answered as
// soon as it is whole: all room taken comes back, and the two readings take
// the same requests, but where the whole reading closes the connection.
// There the byte reading may go on: it answered a request before the next
// came, which the whole reading met before its answer, in flight.
void readConnection(const std::string& bytes) {
    std::string handshake(64, '\0');
    handshake[0] = '\xff';
    handshake[9] = '\x7f';
    handshake[10] = 3;
    handshake.replace(12, 4, "NULL");
    const std::string ready = std::string("\x05READY\x0bSocket-Type") + std::string("\0\0\0\x06", 4) + "DEALER";
    handshake += std::string("\x04") + static_cast<char>(ready.size()) + ready;
    std::vector<std::string> taken[2];
    bool open[2];
    zimo::ZmtpPeer::Budget budget{std::int64_t(1) << 20};
    for (int way = 0; way < 2; ++way) {
        zimo::ZmtpPeer peer(4096, budget);
        open[way] = peer.take(handshake);
        for (std::size_t at = 0; open[way] && at < bytes.size(); at += way ? 1 : bytes.size()) {
            open[way] = peer.take(std::string_view(bytes).substr(at, way ? 1 : bytes.size()));
            while (open[way] && peer.hasRequest()) {
                taken[way].push_back(peer.takeRequest().body);
                (void)peer.replyFrames(taken[way].back());
                peer.replied();
            }
        }
    }
    const bool prefix = taken[0].size() <= taken[1].size() &&
                        std::equal(taken[0].begin(), taken[0].end(), taken[1].begin());
    if (!prefix || (open[0] && (!open[1] || taken[0] != taken[1])) || budget.taken != 0) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    readStreams(bytes);
    readConnection(bytes);
    std::unique_ptr<zimo::Message> message;
    try {
        message = zimo::MessageSerializer().fromBytes(bytes);
    } catch (const std::runtime_error&) {
        return 0;  // a malformed frame is refused with its message
    }
    (void)message->debugString();
    expectStableEncoding(*message);
    if (auto* handshake = dynamic_cast<zimo::HandshakeMessage*>(message.get())) readHandshake(*handshake, bytes);
    if (auto* control = dynamic_cast<zimo::ControlMessage*>(message.get())) readControl(*control, bytes);
    if (auto* sensors = dynamic_cast<zimo::SensorMessage*>(message.get())) readSensors(*sensors, bytes);
    if (auto* error = dynamic_cast<zimo::ErrorMessage*>(message.get())) (void)error->message();

    const auto type = message->messageType();
    try {
        zimo::toHandshakeMessage(std::move(message));
    } catch (const std::invalid_argument&) {
        if (type == zimo::protobuf::HandshakeMessageType) std::abort();
    }
    try {
        zimo::toSensorMessage(zimo::MessageSerializer().fromBytes(bytes));
    } catch (const std::invalid_argument&) {
        if (type == zimo::protobuf::SensorMessageType) std::abort();
    }
    return 0;
}
