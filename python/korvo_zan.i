// The main module (korvo.korvo_zan, extension _korvo_zan): loading models
// into an engine simulation, the load result, the signal queues and
// listeners, scene export, the shape cache and the viewer helpers; and, for
// what a script cannot make otherwise, loading contexts, errors, import
// plugins and new objects of the standard model types. The runtime object
// model (Object, Any and their lists) is korvo.korvo_object's; this module
// offers its names too.

%module(package="korvo") korvo_zan

%include "korvo_common.i"
%include <stdint.i>
%include <std_unordered_set.i>

%import "zan.i"
%import "korvo_object.i"
%import "korvo_bundle_types.i"

%pythoncode %{
from .korvo_object import (Any, AnyType_Array, AnyType_Bool, AnyType_Int, AnyType_Object, AnyType_Real,
                           AnyType_String, AnyType_Undefined, AnyVector, Entry, EntryVector, Object, ObjectVector,
                           StringVector)
%}

%{
#include <optional>
#include <string>
#include <utility>

#include "bundles/StandardBundles.h"
#include "korvo-urdf-plugin/UrdfPlugin.h"
#include "korvo.core.api/KorvoContext.h"
#include "korvo.core.api/Plugin.h"
#include "korvo.error/ErrorNote.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.osg/FileChangedListener.h"
#include "korvo.osg/KorvoOsgApi.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/Result.h"
#include "korvo.zan/ZanCache.h"
#include "korvo.zan/ZanKorvoErrorFormatter.h"
#include "korvo.zan/export/EnsureUniqueId.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "korvo.zan/signals/InputSignalListener.h"
#include "korvo.zan/signals/OutputSignalListener.h"
#include "korvo.zan/signals/Signals.h"
%}

%include "korvo_model_types.i"
%include "korvo_core_api.i"

%shared_ptr(KorvoZan::ZanCache)
%shared_ptr(KorvoZan::KorvoToZanMapper)

// A set of names, for EnsureUniqueId. Its members that take or give
// positions in the set (begin, end, find, equal_range, erase of a position)
// are left out, as no position can be checked against the set; a loop over
// the set runs over a tuple of its names at that moment (korvo/_members.py).
%ignore std::unordered_set::begin;
%ignore std::unordered_set::end;
%ignore std::unordered_set::find;
%ignore std::unordered_set::equal_range;
%ignore std::unordered_set::erase(iterator);
%ignore std::unordered_set::erase(iterator, iterator);
%ignore std::unordered_set::insert;
%extend std::unordered_set<std::string> {
    // True when the name was not in the set.
    bool add(const std::string& name) { return $self->insert(name).second; }
    std::vector<std::string> names() const { return std::vector<std::string>($self->begin(), $self->end()); }
}
%template(StringSet) std::unordered_set<std::string>;

// Optional engine results: None when empty.
%typemap(out, fragment="zan_handles") std::optional<zanCollide::ShapeRef> {
  const std::optional<zanCollide::ShapeRef>& shape = $1;
  $result = shape ? zanHandle(shape->get(), $descriptor(zanCollide::Shape *)) : SWIG_Py_Void();
}
// A shape and its local transform: (shape, matrix) with the matrix as four
// rows of four reals, translation in the fourth row; None when empty.
%typemap(out, fragment="zan_handles") std::optional<std::pair<zanCollide::ShapeRef, zan::AffineMatrix4x4>> {
  const std::optional<std::pair<zanCollide::ShapeRef, zan::AffineMatrix4x4>>& entry = $1;
  if (!entry) {
    $result = SWIG_Py_Void();
  } else {
    const zan::AffineMatrix4x4& m = entry->second;
    PyObject* rows = PyTuple_New(4);
    for (int r = 0; r < 4; ++r) {
      PyTuple_SET_ITEM(rows, r, Py_BuildValue("(dddd)", m(r, 0), m(r, 1), m(r, 2), m(r, 3)));
    }
    $result = Py_BuildValue("(NN)", zanHandle(entry->first.get(), $descriptor(zanCollide::Shape *)), rows);
  }
}
// The evaluated object, by the type-list rule, and the errors.
%typemap(out, fragment="korvo_object_result") std::pair<std::shared_ptr<Korvo::Core::Object>, Korvo::Errors> {
  PyObject* object = korvoObjectResult($1.first);
  if (!object) {
    SWIG_fail;
  }
  $result = Py_BuildValue("(NN)", object, swig::from($1.second));
}

// The docstring of load_korvo_file, written by hand, after the signature
// that SWIG gives for its three prototypes.
%feature("autodoc", "0") KorvoZan::load_korvo_file;
%feature("docstring") KorvoZan::load_korvo_file
"
Load korvofile and return the KORVO model and corresponding ZAN assembly

Parameters
----------
simulation: the simulation the model is mapped for; the caller adds the result's assembly to it
korvo_file: path to the korvo file
bundle_paths: the bundle directories, separated by \":\"
modelname: optional name of the model that should be returned, if not provided the last model in the file is returned
debug_tnc_path: optional path for the mapping's debug drawing

Returns
-------
Result { assembly(), korvo_object(), errors() }
";

// Arguments for which None (an empty pointer) has a meaning: no shape
// cache; an empty signal, which the listeners skip; an empty pair.
%korvo_accept_none(std::shared_ptr<KorvoZan::ZanCache> cache)
%korvo_accept_none(std::shared_ptr<KorvoZan::ZanCache> zan_cache)
%korvo_accept_none(std::shared_ptr<Korvo::Physics::Signals::InputSignal> signal)
%korvo_accept_none(std::shared_ptr<Korvo::Physics::Signals::OutputSignal> signal)
%korvo_accept_none(std::shared_ptr<Korvo::Core::Object> first)
%korvo_accept_none(std::shared_ptr<Korvo::Core::Object> const& first)
%korvo_accept_none(zanSDK::AssemblyRef second)
%korvo_accept_none(zanSDK::AssemblyRef const& second)

namespace KorvoZan {

class ZanCache;
class KorvoToZanMapper;

// The outcome of a load: the engine assembly (held by the result), the
// evaluated object tree, every error of the load, and the mapper.
class Result {
public:
    Result(zanSDK::Assembly* assembly, std::shared_ptr<Korvo::Core::Object> korvo_object, const Korvo::Errors& errors,
           std::shared_ptr<KorvoZan::KorvoToZanMapper> korvo_to_zan_mapper);
    zanSDK::Assembly* assembly() const;
    std::shared_ptr<Korvo::Core::Object> korvo_object() const;
    Korvo::Errors errors() const;
    std::shared_ptr<KorvoZan::KorvoToZanMapper> korvo_to_zan_mapper() const;
};

KorvoZan::Result load_korvo_file(zanSDK::Simulation* simulation, const std::string& korvo_file,
                                 const std::string& bundle_paths, const std::string& modelname = "",
                                 const std::string& debug_tnc_path = "");
KorvoZan::Result load_korvo_string(zanSDK::Simulation* simulation, const std::string& source,
                                   const std::string& bundle_paths, const std::string& modelname = "",
                                   const std::string& debug_tnc_path = "");
bool validate_korvofile(zanSDK::Simulation* simulation, const std::string& korvo_file,
                        const std::string& bundle_paths, const std::string& modelname = "",
                        const std::string& debug_tnc_path = "");
void register_bundles(Korvo::Core::Api::KorvoContext& korvo_ctx);
void register_plugins(Korvo::Core::Api::KorvoContext& korvo_ctx, std::shared_ptr<KorvoZan::ZanCache> cache = nullptr);
void set_log_level(const std::string& log_level_name);
std::pair<std::shared_ptr<Korvo::Core::Object>, Korvo::Errors> parse_and_evaluate_string(
    const std::string& bundle_paths, const std::string& source, const std::string& modelname);
std::string parseWithPlugin(const std::shared_ptr<Korvo::Plugin>&, const std::string& key);
bool addVisuals(KorvoZan::Result result, osg::Group* osg_root);
void addDeformableVisualUpdaters(KorvoZan::Result result, osg::Group* osg_root);
void add_file_changed_listener(zanOSG::ExampleApplication* app, const std::string& korvofile);

class KorvoToZanMapper {
public:
    KorvoToZanMapper(zanSDK::Simulation* simulation, const std::string& source_id,
                     std::shared_ptr<KorvoZan::ZanCache> zan_cache = nullptr, const std::string& debug_tnc_path = "",
                     std::shared_ptr<Korvo::ErrorReporter> error_reporter = std::make_shared<Korvo::ErrorReporter>());
    zanSDK::AssemblyRef mapObject(std::shared_ptr<Korvo::Core::Object> object);
    std::shared_ptr<Korvo::ErrorReporter> getErrorReporter() const;
    zanPowerLine::PowerLineRef getPowerLine() const;
    zanSDK::Simulation* getSimulation() const;
    std::shared_ptr<KorvoZan::ZanCache> getZanCache() const;
    zan::RigidBodyRef lookupZanRigidBody(const std::shared_ptr<Korvo::Physics3D::Bodies::RigidBody>& rigid_body) const;
    zanTerrain::TerrainRef getZanTerrainFor(const std::shared_ptr<Korvo::Terrain::Terrain>& b_terrain) const;
    const zan::Vector<zanSDK::EventListenerRef>& getEventListeners() const;
    const zan::Vector<zanVehicle::TrackRef>& getTracks() const;
};

class EnsureUniqueId {
public:
    EnsureUniqueId();
    std::string ensureUniqueId(const std::string& name, const zan::Uuid& uuid, std::unordered_set<std::string>& names);
    std::string lookupId(const zan::Uuid& x_uuid);
    void clear();
};

enum class ZanToKorvoTrimeshMode { OBJ_EXPORT = 0, INLINE = 1, CACHED = 2 };

}  // namespace KorvoZan

// An exporter without a simulation exports the assembly without the
// simulation's materials and collision groups.
%korvo_accept_none(zanSDK::Simulation* simulation)

namespace KorvoZan {

class ZanToKorvoMapper {
public:
    ZanToKorvoMapper(zanSDK::Simulation* simulation, KorvoZan::ZanToKorvoTrimeshMode trimesh_mode,
                     std::uint32_t precision = 6, bool discard_rigid_body_positions = false,
                     bool regenerate_shape_uuids = false);
    ZanToKorvoMapper(const std::string& export_folder, bool obj_relative_path, std::uint32_t precision = 6,
                     bool discard_rigid_body_positions = false, bool regenerate_shape_uuids = false);
    std::string nameOrUuid(const zan::Name& name, const zan::Uuid& uuid) const;
    std::string nameWithIndexOrUuid(const zan::Name& name, size_t index, const zan::Uuid& uuid) const;
    std::string assemblyToKorvo(const zanSDK::AssemblyRef& assembly);
};

%extend ZanToKorvoMapper {
    // The document's members and models point at each other, so the tree
    // would outlive Python's last reference: that reference takes it apart.
    std::shared_ptr<Korvo::Document> assemblyToDocument(const zanSDK::AssemblyRef& assembly) {
        return korvoExportedDocument(*$self, assembly);
    }
}

}  // namespace KorvoZan

%clear zanSDK::Simulation* simulation;

namespace KorvoZan {

// The two process-wide signal queues; every member is static.
class Signals {
public:
    static std::vector<std::shared_ptr<Korvo::Physics::Signals::InputSignal>> popInputSignals();
    static bool sendInputSignal(std::shared_ptr<Korvo::Physics::Signals::InputSignal> signal);
    static bool sendOutputSignal(std::shared_ptr<Korvo::Physics::Signals::OutputSignal> signal);
    static void clearOutputSignals();
};

%extend Signals {
    // The queued output signals, as a list made while no other thread
    // changes the queue.
    static std::vector<std::shared_ptr<Korvo::Physics::Signals::OutputSignal>> getOutputSignals() {
        return KorvoZan::Signals::copyOutputSignals();
    }
}

%feature("docstring") KorvoZan::InputSignalListener
"Applies the queued input signals to the assembly before each step. A signal whose target is of a kind no input row handles, or is not in the assembly, has no effect, and nothing is logged.";
class InputSignalListener : public zanSDK::StepEventListener {
public:
    static const int RECOMMENDED_PRIO = 99;
    static const int SEND_SIGNAL_PRIO = 100;
    InputSignalListener(zanSDK::Assembly* assembly);
    void preCollide(const zan::TimeStamp& time);
    void addNotification();
protected:
    ~InputSignalListener();
};

class OutputSignalListener : public zanSDK::StepEventListener {
public:
    static const int RECOMMENDED_PRIO = 100;
    OutputSignalListener(zanSDK::Assembly* assembly, const std::shared_ptr<Korvo::Core::Object>& korvo_scene);
    void syncOutputSignals();
    void post(const zan::TimeStamp& time);
protected:
    ~OutputSignalListener();
};

class FileChangedListener : public zanOSG::ExampleApplicationListener {
public:
    FileChangedListener(std::string file_to_track);
    void preFrame(zanOSG::ExampleApplication* app);
    void postFrame(zanOSG::ExampleApplication*);
protected:
    ~FileChangedListener();
};

class ZanCache {
public:
    ZanCache();
    std::optional<zanCollide::ShapeRef> readCollisionShape(const std::string& uuid) const;
    std::optional<std::pair<zanCollide::ShapeRef, zan::AffineMatrix4x4>> readCollisionShapeAndTransform(
        const std::string& uuid) const;
    void writeCollisionShape(const zanCollide::ShapeRef& shape);
    void cacheShapes(const zanSDK::AssemblyRef& assembly);
    void flagAsConsumed(const std::string& uuid);
    bool isConsumed(const std::string& uuid) const;
};

}  // namespace KorvoZan

// An engine assembly with the object tree it was made from.
%{
using AssemblyKorvoObjectPair = std::pair<std::shared_ptr<Korvo::Core::Object>, zanSDK::AssemblyRef>;
%}
%naturalvar AssemblyKorvoObjectPair::first;
%naturalvar AssemblyKorvoObjectPair::second;
struct AssemblyKorvoObjectPair {
    AssemblyKorvoObjectPair();
    AssemblyKorvoObjectPair(std::shared_ptr<Korvo::Core::Object> first, zanSDK::AssemblyRef second);
    AssemblyKorvoObjectPair(const AssemblyKorvoObjectPair& other);
    std::shared_ptr<Korvo::Core::Object> first;
    zanSDK::AssemblyRef second;
};

// The remote-control session: the server end of the connection, the input
// listener that serves the controller's requests and the output listener
// that answers them after a step, and the viewer's adapter, input listener
// and keys.
%{
#include "korvo.osg/OsgZimoAdapter.h"
#include "korvo.osg/OsgZimoInputListener.h"
#include "korvo.osg/ZimoKeyboardEventListener.h"
#include "korvo.zan/remote/ZimoInputListener.h"
#include "korvo.zan/remote/ZimoOutputListener.h"
#include "zimo/Server.h"
%}

%shared_ptr(zimo::Server)
%shared_ptr(KorvoZan::ZimoInputListener)

// No scene (or no output listener) is a state of its own for the remote
// control: it answers every request that needs one with an error reply.
%korvo_accept_none(std::shared_ptr<Korvo::Core::Object> const& korvo_scene)
%korvo_accept_none(KorvoZan::OutputSignalListener* output_signal_listener)

%rename(ZimoServer) zimo::Server;
namespace zimo {
// A ZeroMQ reply socket, one message per frame; what a script makes for
// the listeners below. Endpoints that cannot be bound raise RuntimeError.
class Server {
public:
    Server();
    virtual void bind(const std::string& endpoint);
    // The largest request frame taken (64 MiB unless set; -1 for no
    // limit): the server closes the connection of a peer that sends a
    // larger one before any of it is read.
    void setMaxFrameSize(int64_t bytes);
    int64_t maxFrameSize() const;
    // The most bytes the requests held at once take together (512 MiB
    // unless set; -1 for no limit): a request beyond it is refused as a
    // frame above the frame limit is.
    void setRequestMemoryLimit(int64_t bytes);
    int64_t requestMemoryLimit() const;
    // The most controllers connected at once (256 unless set; -1 for no
    // limit): a connection beyond them is closed as it opens.
    void setMaxConnections(int connections);
    int maxConnections() const;
    // Closes the socket; a second call does nothing.
    virtual void terminate();
    virtual bool must_send();
};
}

// The sensor-request callback: any Python callable, called with the
// frame's time stamp; it must send the reply (as a rule by measuring the
// outputs and calling the output listener's last). An error it raises is
// answered with an error reply to the controller.
%fragment("korvo_python_callable");
%typemap(in) PyObject* callback {
  if (!PyCallable_Check($input)) {
    SWIG_exception_fail(SWIG_TypeError, "in method '$symname', argument $argnum (callback) must be callable");
  }
  $1 = $input;
}

namespace KorvoZan {

class ZimoInputListener {
public:
    ZimoInputListener(std::shared_ptr<zimo::Server>& server, const std::shared_ptr<Korvo::Core::Object>& korvo_scene,
                      double time_step, bool autostepping_enabled);
    virtual ~ZimoInputListener();
    virtual bool preFrame(const zan::TimeStamp& time);
    void set_autostepping_enabled(bool enabled);
    bool is_autostepping_enabled() const;
    bool is_zimo_signal_available() const;
    void updateScene(const std::shared_ptr<Korvo::Core::Object>& korvo_scene);
    std::shared_ptr<Korvo::Core::Object> getScene() const;
    virtual void autostepOffCallback();
    virtual void autostepOnCallback();
    virtual void stopApplicationCallback();
    virtual void resetCallback();
};

}  // namespace KorvoZan

%extend KorvoZan::ZimoInputListener {
    void setSensorRequestCallback(PyObject* callback) { korvoSetSensorRequestCallback(*$self, callback); }
}

namespace KorvoZan {

class ZimoOutputListener : public zanSDK::StepEventListener {
public:
    static const int RECOMMENDED_PRIO = 90;
    ZimoOutputListener(std::shared_ptr<zimo::Server>& server);
    void sendResetMessage();
    void post(const zan::TimeStamp& prev_step);
    void last(const zan::TimeStamp& simulated_time);
protected:
    ~ZimoOutputListener();
};

// The input listener of a viewer application (added to it with
// addListener), counted by reference like every engine listener. It is a
// ZimoInputListener too: it passes where one is expected, and offers that
// class's members (korvo/_members.py adds them).
class OsgZimoInputListener : public zanOSG::ExampleApplicationListener {
public:
    OsgZimoInputListener(std::shared_ptr<zimo::Server>& server, const std::shared_ptr<Korvo::Core::Object>& korvo_scene,
                         double time_step, bool autostepping_enabled);
    void preFrame(zanOSG::ExampleApplication* app);
    void autostepOffCallback();
    void autostepOnCallback();
    void stopApplicationCallback();
    void resetCallback();
protected:
    ~OsgZimoInputListener();
};

}  // namespace KorvoZan

%types(KorvoZan::OsgZimoInputListener = std::shared_ptr< KorvoZan::ZimoInputListener >) %{
    *newmemory = SWIG_CAST_NEW_MEMORY;
    return new std::shared_ptr<KorvoZan::ZimoInputListener>(
        KorvoZan::OsgZimoInputListener::shared(static_cast<KorvoZan::OsgZimoInputListener*>($from)));
%}

namespace KorvoZan {

class OsgZimoAdapter;

class ZimoKeyboardEventListener : public zanSDK::GuiEventListener {
public:
    static const int RECOMMENDED_PRIO = 99;
    ZimoKeyboardEventListener(std::shared_ptr<KorvoZan::ZimoInputListener> zimo_input_listener,
                              zanOSG::ExampleApplication* app, KorvoZan::OsgZimoAdapter* zimo_adapter);
    bool keyboard(int key, unsigned int modkeyMask, float x, float y, bool keyDown);
protected:
    ~ZimoKeyboardEventListener();
};

// Counted by reference: the keyboard listeners it adds keep it alive.
class OsgZimoAdapter : public zan::Referenced {
public:
    OsgZimoAdapter();
    void sendResetMessage();
    bool willSendResetMessage();
    void add_listeners(zanOSG::ExampleApplication* app, zanSDK::Simulation* simulation,
                       const std::string& zimo_server_addr, const std::shared_ptr<Korvo::Core::Object>& korvo_scene,
                       KorvoZan::OutputSignalListener* output_signal_listener);
    std::shared_ptr<KorvoZan::ZimoInputListener> createZimoInputListener(
        const std::shared_ptr<Korvo::Core::Object>& korvo_scene, double time_step, bool auto_stepping);
protected:
    ~OsgZimoAdapter();
};

}  // namespace KorvoZan

%korvo_finish_module
