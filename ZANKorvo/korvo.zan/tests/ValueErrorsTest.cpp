// Values the engine cannot take are errors where the model sets them: each
// record names the member and the value, and the load builds no engine
// object for what the value belongs to. The texts of other faults say what
// is wrong (a mesh that cannot be built, a real literal out of range, a
// terrain too large to hold, nesting past the parser's limit, a system that
// holds itself).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "korvo.zan/tests/StandardBundles.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/ZanKorvoErrorFormatter.h"
#include "zanPowerLine/PowerLine.h"
#include "zanSDK/Simulation.h"

namespace {

using KorvoTest::bundles;
// Text of the model language, not a number: the cases paste it where a value stands, and it is
// evaluated during the load. The expected records show the result as "nan".
const std::string nan = "Math.Functions.sqrt(-1.0)";
// A product, because a literal beyond the range of a real is refused by itself, as the case
// RealLiteralOutOfRange shows. 1e308 times 10 overflows to infinity only when evaluated. The
// parentheses let a case write a minus in front and negate the whole product.
const std::string infinity = "(1e308 * 10.0)";

// What must not be in the engine after the load.
enum class Absent { Geometry, Body, Joint, Controller, Unit, Connector, Terrain, Track, Nothing };

// One faulty model, the record it must give and the engine object that must be missing afterwards.
// Both halves are checked: a good message does not excuse an object that was built all the same.
struct ValueErrorCase {
    // Used as the end of the test's name, so it must be unique in its table and free of spaces and
    // punctuation.
    const char* name;
    // The whole text, header included. The positions in the expected record count from its first
    // line, so adding a line to one of the helpers below shifts the expected positions of every
    // case that uses it.
    std::string model;
    // "line:column text" of the record that must be among the load's errors.
    std::string error;
    // Chooses where the engine is searched, since the kinds are kept in different places and under
    // different names.
    Absent absent;
    // The object's path in the model, such as "T.b.shape", without the endings that terrains and
    // tracks get in the engine. Left empty where nothing is searched for.
    std::string engineName;
};

// The errors of a load as "line:column text", the source id left out.
std::vector<std::string> errorTexts(const KorvoZan::Result& result) {
    // One formatter serves all errors of the result.
    KorvoZan::ZanKorvoErrorFormatter formatter;
    std::vector<std::string> texts;
    for (const auto& error : result.errors()) {
        const std::string text = formatter.format(*error);
        // Cuts through the first colon: "id:4:13 Invalid value" becomes "4:13 Invalid value". The
        // source id itself must hold no colon for this to work. Without a colon in the text the
        // search gives the largest size, which wraps to 0 when 1 is added, so the text is kept
        // whole.
        texts.push_back(text.substr(text.find(':') + 1));
    }
    return texts;
}

// A geometry can stand in the assembly itself, on one of its bodies or in an assembly below, so
// all three are searched. Looking in one place only would let a wrongly built geometry pass as
// absent.
bool hasGeometry(const zanSDK::Assembly& assembly, const std::string& name) {
    for (const auto& geometry : assembly.getGeometries())
        if (geometry->getName().str() == name) return true;
    for (const auto& body : assembly.getRigidBodies())
        for (const auto& geometry : body->getGeometries())
            if (geometry->getName().str() == name) return true;
    // Goes down through nested assemblies to any depth and stops at the first match.
    for (const auto& member : assembly.getAssemblies())
        if (hasGeometry(*member, name)) return true;
    return false;
}

// Controllers hang on constraints as secondary constraints, so each constraint is asked for its
// own list by index. Nested assemblies are searched in the same way as for geometries.
bool hasController(const zanSDK::Assembly& assembly, const std::string& name) {
    for (const auto& constraint : assembly.getConstraints())
        for (std::size_t i = 0; i < constraint->getNumSecondaryConstraints(); ++i)
            if (constraint->getSecondaryConstraint(i)->getName().str() == name) return true;
    for (const auto& member : assembly.getAssemblies())
        if (hasController(*member, name)) return true;
    return false;
}

// The test expects false, so a name that is misspelt in a case would pass unnoticed. Geometries
// and controllers are searched through nested assemblies, while bodies, joints and tracks are
// looked up by name in the top assembly alone; a case for one deeper down would need a search of
// its own.
bool isBuilt(const KorvoZan::Result& result, zanSDK::Simulation& simulation, Absent kind, const std::string& name) {
    const zanSDK::Assembly& assembly = *result.assembly();
    const zan::Name engineName(name);
    auto powerLine = result.korvo_to_zan_mapper()->getPowerLine();
    // Every kind has its own branch and there is no default, so a compiler that checks switches
    // over enumerations can point out a kind that was added without one.
    switch (kind) {
        case Absent::Geometry: return hasGeometry(assembly, name);
        case Absent::Body: return assembly.getRigidBody(engineName) != nullptr;
        case Absent::Joint: return assembly.getConstraint(engineName) != nullptr;
        // A motor, range or spring may be a secondary constraint on a joint or a constraint of its
        // own, and must be absent as both.
        case Absent::Controller: return hasController(assembly, name) || assembly.getConstraint(engineName);
        // Without a power line there can be no unit, so a missing one counts as not built.
        case Absent::Unit: return powerLine && powerLine->getUnit(engineName);
        case Absent::Connector:
            for (const auto& connector : powerLine->getConnectors())
                if (connector->getName() == engineName) return true;
            return false;
        // A terrain leaves two traces: a listener on the simulation under its own name, and a body
        // in the assembly whose name has an ending, "T.t_RigidBody" for "T.t". Either one counts
        // as built.
        case Absent::Terrain:
            for (const auto& listener : simulation.getEventListeners())
                if (listener->getName() == engineName) return true;
            return assembly.getRigidBody(zan::Name(name + "_RigidBody")) != nullptr;
        // A track is an assembly with an ending to its name, so the case's "T.track" is looked up
        // as "T.track_track".
        case Absent::Track: return assembly.getAssembly(zan::Name(name + "_track")) != nullptr;
        // Makes the check for absence hold by itself, for cases where only the error's text
        // matters.
        case Absent::Nothing: return false;
    }
    // Reached only with a value outside the enumeration; it gives the function a result on every
    // path.
    return false;
}

// A body with a box, a connector on it and one on the system, a hinge
// between them, and `more` lines after.
std::string hinged(const std::string& more) {
    return "T is Physics3D.System:\n"
           "    b is Physics3D.Bodies.RigidBody:\n"
           "        shape is Physics3D.Charges.Box\n"
           "        c is Physics3D.Charges.MateConnector\n"
           "    w is Physics3D.Charges.MateConnector\n"
           "    h is Physics3D.Interactions.Hinge:\n"
           "        charges: [b.c, w]\n" +
           more;
}

std::string body(const std::string& lines) {
    return "T is Physics3D.System:\n"
           "    b is Physics3D.Bodies.RigidBody:\n" +
           lines;
}

std::string shape(const std::string& kind, const std::string& lines) {
    return body("        shape is Physics3D.Charges." + kind + ":\n" + lines);
}

std::string terrain(const std::string& lines) {
    return "T is Physics3D.System:\n"
           "    t is Terrain.Terrain:\n" +
           lines;
}

std::string driveTrain(const std::string& lines) {
    return "T is Physics3D.System:\n"
           "    a is DriveTrain.Shaft\n"
           "    s is DriveTrain.Shaft\n" +
           lines;
}

std::string track(const std::string& belt, const std::string& description) {
    return "T is Physics3D.System:\n"
           "    track is Vehicles.Tracks.System:\n"
           "        belt becomes Vehicles.Tracks.FixedLinkCountBelt:\n" +
           belt +
           "            link_description becomes Vehicles.Tracks.BoxLinkDescription:\n" + description +
           "        sprocket is Vehicles.Tracks.RigidCylindricalSprocket\n"
           "        road_wheels: [track.sprocket]\n";
}

// A box of the elastic material "m", with `material` lines, and a contact
// model "c" of the material with itself, with `contact` lines.
std::string elastic(const std::string& material, const std::string& contact) {
    return "T is Physics3D.System:\n"
           "    m is Physics.Charges.ElasticMaterial:\n" +
           material +
           "    b is Physics3D.Bodies.RigidBody:\n"
           "        shape is Physics3D.Charges.Box:\n"
           "            material: m\n"
           "    c is Physics3D.Interactions.SurfaceContact.PointwiseElasticityDryFrictionModel:\n"
           "        material_1: m\n"
           "        material_2: m\n" +
           contact;
}

// A value that is not a number gets "must be a finite number" even where a positive one is asked
// for, so the texts tell nan from 0. Infinity is judged by its meaning: as a mass or a gear ratio
// it is not finite, while a range that starts at inf or ends at -inf is refused because no
// position would lie within it. Vectors are shown whole when one component is wrong, as (1, 0, 1).
// Each row pairs the fault with the object it belongs to: a zero axis on the connector T.w must
// leave the joint T.h unbuilt.
const ValueErrorCase silentCases[] = {
    {"BoxOfZeroSize", shape("Box", "            size: Math.Vec3.fromXYZ(0, 1, 1)\n"),
     "4:13 Invalid value T.b.shape.size = (0, 1, 1): it must be a positive number", Absent::Geometry, "T.b.shape"},
    {"SphereOfRadiusZero", shape("Sphere", "            radius: 0\n"),
     "4:13 Invalid value T.b.shape.radius = 0: it must be a positive number", Absent::Geometry, "T.b.shape"},
    {"CylinderOfHeightZero", shape("Cylinder", "            height: 0\n"),
     "4:13 Invalid value T.b.shape.height = 0: it must be a positive number", Absent::Geometry, "T.b.shape"},
    {"MeshScaledByZero",
     shape("ExternalTriMeshGeometry", "            path: \"/no/mesh.obj\"\n"
                                      "            scale: Math.Vec3.fromXYZ(1, 0, 1)\n"),
     "5:13 Invalid value T.b.shape.scale = (1, 0, 1): it must be a positive number", Absent::Geometry, "T.b.shape"},
    {"MeshScaledByNaN",
     shape("ExternalTriMeshGeometry", "            path: \"/no/mesh.obj\"\n"
                                      "            scale: Math.Vec3.fromXYZ(" + nan + ", 1, 1)\n"),
     "5:13 Invalid value T.b.shape.scale = (nan, 1, 1): it must be a finite number", Absent::Geometry, "T.b.shape"},
    {"MassNaN", body("        shape is Physics3D.Charges.Box\n        inertia.mass: " + nan + "\n"),
     "4:17 Invalid value T.b.inertia.mass = nan: it must be a finite number", Absent::Body, "T.b"},
    {"MassInfinite", body("        shape is Physics3D.Charges.Box\n        inertia.mass: " + infinity + "\n"),
     "4:17 Invalid value T.b.inertia.mass = inf: it must be a finite number", Absent::Body, "T.b"},
    {"MassHuge", body("        shape is Physics3D.Charges.Box\n        inertia.mass: 1e300\n"),
     "4:17 Invalid value T.b.inertia.mass = 1e+300 (at most 1e+12): it is outside the range the engine takes",
     Absent::Body, "T.b"},
    // A body inside a body is no member of a system: it is not simulated.
    {"MateToABodyThatIsNotSimulated",
     "T is Physics3D.System:\n"
     "    b is Physics3D.Bodies.RigidBody:\n"
     "        shape is Physics3D.Charges.Box\n"
     "        inner is Physics3D.Bodies.RigidBody:\n"
     "            c is Physics3D.Charges.MateConnector\n"
     "    w is Physics3D.Charges.MateConnector\n"
     "    h is Physics3D.Interactions.Hinge:\n"
     "        charges: [b.inner.c, w]\n",
     "8:9 Invalid joint T.h.charges = [..., T.b.inner.c, ...] (on T.b.inner): a mate connector is on a rigid body "
     "that is not simulated, so the joint would hold nothing",
     Absent::Joint, "T.h"},
    {"MainAxisZero", hinged("    w.main_axis: Math.Vec3.fromXYZ(0, 0, 0)\n"),
     "8:7 Invalid value T.w.main_axis = (0, 0, 0): a direction must not be the zero vector", Absent::Joint, "T.h"},
    {"MotorGainNaN",
     hinged("    m is Physics3D.Interactions.RotationalVelocityMotor:\n"
            "        charges: [b.c, w]\n"
            "        gain: " + nan + "\n"),
     "10:9 Invalid value T.m.gain = nan: it must be a finite number", Absent::Controller, "T.m"},
    {"MotorEffortNaN",
     hinged("    m is Physics3D.Interactions.RotationalVelocityMotor:\n"
            "        charges: [b.c, w]\n"
            "        max_effort: " + nan + "\n"),
     "10:9 Invalid value T.m.max_effort = nan: it must be a finite number", Absent::Controller, "T.m"},
    {"ForceNaN",
     hinged("    m is Physics3D.Interactions.TorqueMotor:\n"
            "        charges: [b.c, w]\n"
            "        default_torque: " + nan + "\n"),
     "10:9 Invalid value T.m.default_torque = nan: it must be a finite number", Absent::Controller, "T.m"},
    {"RangeEndNaN",
     hinged("    r is Physics3D.Interactions.RotationalRange:\n"
            "        charges: [b.c, w]\n"
            "        end: " + nan + "\n"),
     "10:9 Invalid value T.r.end = nan: it must be a finite number", Absent::Controller, "T.r"},
    {"RangeEndAtMinusInfinity",
     hinged("    r is Physics3D.Interactions.RotationalRange:\n"
            "        charges: [b.c, w]\n"
            "        end: -" + infinity + "\n"),
     "10:9 Invalid value T.r.end = -inf (no position would lie within the range): it is outside the range the engine "
     "takes", Absent::Controller, "T.r"},
    {"RangeStartAtInfinity",
     hinged("    r is Physics3D.Interactions.RotationalRange:\n"
            "        charges: [b.c, w]\n"
            "        start: " + infinity + "\n"),
     "10:9 Invalid value T.r.start = inf (no position would lie within the range): it is outside the range the engine "
     "takes", Absent::Controller, "T.r"},
    {"SpringStiffnessNaN",
     hinged("    s is Physics3D.Interactions.TorsionSpring:\n"
            "        charges: [b.c, w]\n"
            "        deformation.stiffness: " + nan + "\n"),
     "10:21 Invalid value T.s.deformation.stiffness = nan: it must be a finite number", Absent::Controller, "T.s"},
    {"SpringStiffnessNegative",
     hinged("    s is Physics3D.Interactions.TorsionSpring:\n"
            "        charges: [b.c, w]\n"
            "        deformation.stiffness: -5\n"),
     "10:21 Invalid value T.s.deformation.stiffness = -5: it must not be negative", Absent::Controller, "T.s"},
    {"TerrainWithoutCells", terrain("        num_elements_x: 0\n"),
     "3:9 Invalid value T.t.num_elements_x = 0: it must be a positive number", Absent::Terrain, "T.t"},
    {"TerrainOfNegativeCells", terrain("        num_elements_y: -3\n"),
     "3:9 Invalid value T.t.num_elements_y = -3: it must be a positive number", Absent::Terrain, "T.t"},
    {"TerrainElementSizeNaN", terrain("        element_size: " + nan + "\n"),
     "3:9 Invalid value T.t.element_size = nan: it must be a finite number", Absent::Terrain, "T.t"},
    {"TerrainElementSizeZero", terrain("        element_size: 0\n"),
     "3:9 Invalid value T.t.element_size = 0: it must be a positive number", Absent::Terrain, "T.t"},
    {"TerrainDepthNaN", terrain("        max_depth: " + nan + "\n"),
     "3:9 Invalid value T.t.max_depth = nan: it must be a finite number", Absent::Terrain, "T.t"},
    {"TrackWithoutLinks", track("            link_count: 0\n", "                width: 0.5\n"),
     "4:13 Invalid value T.track.belt.link_count = 0: it must be a positive number", Absent::Track, "T.track"},
    {"TrackOfNegativeLinks", track("            link_count: -3\n", "                width: 0.5\n"),
     "4:13 Invalid value T.track.belt.link_count = -3: it must be a positive number", Absent::Track, "T.track"},
    {"TrackWidthNaN", track("            link_count: 20\n", "                width: " + nan + "\n"),
     "6:17 Invalid value T.track.belt.link_description.width = nan: it must be a finite number", Absent::Track,
     "T.track"},
    {"GearRatioZero",
     driveTrain("    g is DriveTrain.Gear:\n        ratio: 0\n        charges: [a.output, s.input]\n"),
     "5:9 Invalid value T.g.ratio = 0 (any finite number but 0): it is outside the range the engine takes",
     Absent::Connector, "T.g"},
    {"GearRatioNaN",
     driveTrain("    g is DriveTrain.Gear:\n        ratio: " + nan + "\n        charges: [a.output, s.input]\n"),
     "5:9 Invalid value T.g.ratio = nan: it must be a finite number", Absent::Connector, "T.g"},
    {"GearRatioInfinite",
     driveTrain("    g is DriveTrain.Gear:\n        ratio: " + infinity + "\n        charges: [a.output, s.input]\n"),
     "5:9 Invalid value T.g.ratio = inf: it must be a finite number", Absent::Connector, "T.g"},
    {"ThrottleNaN",
     driveTrain("    e is DriveTrain.CombustionEngine:\n        initial_throttle: " + nan +
                "\n        charges: [s.input]\n"),
     "5:9 Invalid value T.e.initial_throttle = nan: it must be a finite number", Absent::Unit, "T.e"},
    {"ShaftInertiaZero", driveTrain("    x is DriveTrain.Shaft:\n        inertia.inertia: 0\n"),
     "5:17 Invalid value T.x.inertia.inertia = 0: it must be a positive number", Absent::Unit, "T.x"},
    {"ShaftInertiaNaN", driveTrain("    x is DriveTrain.Shaft:\n        inertia.inertia: " + nan + "\n"),
     "5:17 Invalid value T.x.inertia.inertia = nan: it must be a finite number", Absent::Unit, "T.x"},
    // A modulus is refused, its material or contact kept with the default.
    {"MaterialModulusNegative", elastic("        youngs_modulus: -1e9\n", ""),
     "3:9 Invalid value T.m.youngs_modulus = -1000000000: it must be a positive number", Absent::Nothing, ""},
    {"ContactStiffnessZero", elastic("        youngs_modulus: 1e9\n", "        normal_deformation.stiffness: 0\n"),
     "10:28 Invalid value T.c.normal_deformation.stiffness = 0: it must be a positive number", Absent::Nothing, ""},
};

// Empty, so each case builds its own simulation and nothing carries over from one to the next.
class ValueErrors : public testing::TestWithParam<ValueErrorCase> {};

TEST_P(ValueErrors, AreReportedAtTheMemberAndBuildNothing) {
    const ValueErrorCase& c = GetParam();
    // The reference-counted pointer keeps the simulation alive past the load, which gets only the
    // raw pointer; the terrain check still reads its listeners at the end.
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    // Keeps what the load prints out of the test's output. GoogleTest allows one capture of
    // standard output at a time, so it must be closed below before another test opens one.
    testing::internal::CaptureStdout();
    KorvoZan::Result result = KorvoZan::load_korvo_string(simulation.get(), c.model, bundles);
    // Ends the capture before the expectations, so that their failure messages are printed; the
    // captured text is dropped.
    testing::internal::GetCapturedStdout();
    // Not constant, because the positions may be overwritten below.
    auto texts = errorTexts(result);
    // "?:?" stands for any position.
    if (c.error.rfind("?:? ", 0) == 0) {
        // The position holds no space, so the first space ends it: "5:13 Cannot build" becomes
        // "?:? Cannot build". All texts are changed alike and then compared as usual.
        for (auto& text : texts) text = "?:?" + text.substr(text.find(' '));
    }
    // One matching record is enough and others may stand beside it, since a single fault can lead
    // to more than one error. On failure all texts are printed, which shows whether the wording or
    // only the position differs.
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.error), texts.end()) << testing::PrintToString(texts);
    // Needs the simulation beside the result, because a terrain's listener is found there and not
    // in the assembly.
    EXPECT_FALSE(isBuilt(result, *simulation, c.absent, c.engineName));
}

// Case names replace the running numbers, so inserting a row leaves the names of the other tests
// as they were.
INSTANTIATE_TEST_SUITE_P(SilentBefore, ValueErrors, testing::ValuesIn(silentCases),
                         [](const testing::TestParamInfo<ValueErrorCase>& info) { return std::string(info.param.name); });

// One level of inline nesting per line, `levels` deep.
std::string nested(std::size_t levels) {
    // Zero levels leave just this header, a valid empty system.
    std::string text = "T is Physics3D.System:\n";
    for (std::size_t i = 1; i <= levels; ++i) text += std::string(4 * i, ' ') + "s is Physics3D.System:\n";
    return text;
}

// Faults whose wording matters most, often with the limit in it. The terrain is judged by its
// corner points, one more than its cells each way: 100001 times 100001 is about ten thousand
// million against 16777216 allowed, and the record stands at num_elements_x while naming both
// counts. Links are tried just far beyond 10000 and at the largest signed 64-bit integer, where
// arithmetic on the count before the check could overflow. In the mesh, positions count from 0, so
// index 7 is at position 2, and three vertices allow indices 0 to 2.
const ValueErrorCase textCases[] = {
    // Where a mesh error stands is the mesh reports' own concern: any place.
    {"MeshThatCannotBeBuilt",
     shape("TriMesh", "            vertices: [Math.Vec3.fromXYZ(0, 0, 0), Math.Vec3.fromXYZ(1, 0, 0), "
                      "Math.Vec3.fromXYZ(0, 1, 0)]\n"
                      "            indices: [0, 1, 7]\n"),
     "?:? Cannot build the mesh T.b.shape: index 7 at position 2 is out of range for 3 vertices", Absent::Nothing,
     ""},
    {"RealLiteralOutOfRange", "T is Physics3D.System:\n    x is Real: 1e309\n",
     "2:16 Real value 1e309 out of bounds: a real is at most 1.7976931348623157e308", Absent::Nothing, ""},
    {"TerrainTooLargeToHold", terrain("        num_elements_x: 100000\n        num_elements_y: 100000\n"),
     "3:9 Invalid value T.t.num_elements_x = 100000 (with num_elements_y = 100000: (100000 + 1) x (100000 + 1) "
     "corner points asked for, at most 16777216): it is outside the range the engine takes",
     Absent::Terrain, "T.t"},
    // Every walk of the tree would go round for ever: snapping, mapping.
    {"SystemHoldingItself",
     "T is Physics3D.System:\n    me is Physics3D.System: this\n    b is Physics3D.Bodies.RigidBody:\n"
     "        shape is Physics3D.Charges.Box\n",
     "2:5 Failed to map this object: T.me = T: a system cannot hold a system it sits in", Absent::Body, "T.b"},
    // Counts that would build for minutes or without end name the limit.
    {"TrackOfAHundredThousandLinks", track("            link_count: 100000\n", "                width: 0.5\n"),
     "4:13 Invalid value T.track.belt.link_count = 100000 (at most 10000): it is outside the range the engine takes",
     Absent::Track, "T.track"},
    {"TrackOfTheLargestIntLinks",
     track("            link_count: 9223372036854775807\n", "                width: 0.5\n"),
     "4:13 Invalid value T.track.belt.link_count = 9223372036854775807 (at most 10000): it is outside the range the "
     "engine takes",
     Absent::Track, "T.track"},
    {"NestingPastTheLimit", nested(300),
     "258:1029 Nesting limit reached: blocks and expressions nest at most 256 levels deep", Absent::Nothing, ""},
};

// Runs the same two checks over this table; those of its rows marked Nothing test the text alone.
INSTANTIATE_TEST_SUITE_P(Texts, ValueErrors, testing::ValuesIn(textCases),
                         [](const testing::TestParamInfo<ValueErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
