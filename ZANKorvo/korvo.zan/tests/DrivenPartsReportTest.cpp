// What the drive-train units, actuators, tracks, shovels, suction cups and
// debug drawing report, in one table: the drive-train connectors report
// error 2 at the member declaration of the unit without a shaft, with the
// source id of the declaring document; everything else writes log records
// only. The mapping goes on after each.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "bundles/DriveTrain/DriveTrain.h"
#include "bundles/Robotics/Robotics.h"
#include "bundles/Terrain/Terrain.h"
#include "bundles/Vehicles/Vehicles.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/ZANKorvoError.h"
#include "korvo.zan/tests/MapperFixture.h"
#include "zan/Hinge.h"
#include "zan/LockJoint.h"
#include "zan/Prismatic.h"

namespace {

using KorvoZanTest::Access;
using KorvoZanTest::MapperFixture;
using KorvoZanTest::at;
using Mapper = KorvoZan::KorvoToZanMapper;
using Root = std::shared_ptr<Korvo::Core::Object>;
namespace DT = Korvo::DriveTrain;
namespace P3 = Korvo::Physics3D;

// The root is taken to be a Physics3D system: the cast's result is dereferenced without a check,
// so each row that calls this needs a model whose "Test" is one. The reference outlives the
// temporary pointer because the caller's root still owns the object.
const P3::System& rootSystem(const Root& root) { return *std::dynamic_pointer_cast<P3::System>(root); }

// One reported error cut down to what differs between rows. The source id is left out because it
// must be the same for each error, and the test body checks it on its own.
struct Record {
    unsigned long code;
    std::size_t line;
    std::size_t column;
    // EXPECT_EQ compares whole vectors of records through this, so number, order and content must
    // all agree.
    bool operator==(const Record& o) const { return code == o.code && line == o.line && column == o.column; }
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints the code with
// its position, ending in "@7:5", instead of raw bytes.
void PrintTo(const Record& r, std::ostream* os) { *os << r.code << "@" << r.line << ":" << r.column; }

// One row: a model, the single mapping step to run on it, and the full outcome. In this table a
// row expects either records or logs, and the other list is empty, which asserts that nothing of
// that sort was produced.
struct ReportCase {
    const char* name;
    std::string text;  // the model text; its root is "Test", a system
    // Runs after the system tree and the power line units are mapped, so it can call one mapper
    // method on its own and count on the units that exist by then.
    std::function<void(Mapper&, const Root&)> act;
    std::vector<Record> records;
    // Whole lines are compared in the order they were logged, so a reworded message needs its row
    // changed too.
    std::vector<std::string> logs;  // "level|message", warnings and errors only
};

// A mesh file for the rows whose text names "@MESH@", in a directory of
// the test's own.
class DrivenPartReports : public MapperFixture, public ::testing::WithParamInterface<ReportCase> {
protected:
    void SetUp() override {
        // A closed tetrahedron: four vertices and four triangles, wound so that their normals
        // point outward. OBJ indices count from 1, so "f 1 3 2" is the bottom face. It is written
        // for each row, although just the one with the placeholder reads it.
        mesh = tree.write("report.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n").string();
    }

    KorvoTest::TempTree tree;
    std::string mesh;
};

// Builds the common state first, then runs the row's one step under a log capture, and compares
// errors and log lines as complete lists. An unexpected extra message therefore fails a row just
// as a lacking one does.
TEST_P(DrivenPartReports, AreMadeWhereTheFaultIs) {
    const ReportCase& c = GetParam();
    // The parameter is const and shared, so the path of this run's mesh file goes into a copy.
    std::string text = c.text;
    // Replaces the first placeholder only, 6 being its length; a row that needs the mesh twice
    // would have to loop here. Inside this if, the name `at` is the position found and hides the
    // lookup helper.
    if (auto at = text.find("@MESH@"); at != std::string::npos) {
        text.replace(at, 6, mesh);
    }
    load(text);
    auto system = std::dynamic_pointer_cast<P3::System>(root);
    // The order matters to the rows: bodies and units have to be mapped before the step under
    // test, so that a missing unit is the fault of the model and not of the setup.
    mapSystemTree(system);
    mapPowerLineUnits(system);
    // Capturing starts after the setup, so what loading and the first mapping log does not count.
    // The error list has no such cut: an error already raised by the setup would show up in the
    // records.
    Korvo::Testing::LogCapture log;
    c.act(*mapper, root);
    std::vector<Record> records;
    for (const auto& error : errors()) {
        records.push_back({error->getErrorCode(), error->getLine(), error->getColumn()});
        // The faulty members are all written in the loaded text, also the one inherited from a
        // base model there, so a single expected source serves every row.
        EXPECT_EQ(error->getSourceId(), documentSourceId());
    }
    EXPECT_EQ(records, c.records);
    std::vector<std::string> logs;
    for (const auto& line : log.lines()) {
        // A search backwards that may only match at position 0 is a prefix test. Lines of lower
        // levels are dropped, so rows need not list informational output.
        if (line.rfind("warning|", 0) == 0 || line.rfind("error|", 0) == 0) logs.push_back(line);
    }
    EXPECT_EQ(logs, c.logs);
}

const char* kReportShafts =
    "Test is Physics3D.System:\n"
    "    a is DriveTrain.Shaft\n"
    "    b is DriveTrain.Shaft\n"
    "    wheel is Physics1D.Bodies.RotationalBody:\n"
    "        hub is Physics1D.Charges.MateConnector\n"
    "    unmapped is DriveTrain.Shaft\n";

// A hinge on the body "arm", a hinge actuator "drive" on it, and the joint
// recorded for the hinge.
const std::string kReportActuated = std::string(kReportShafts) +
                              "    rod is Physics1D.Bodies.LinearBody:\n"
                              "        end is Physics1D.Charges.MateConnector\n"
                              "    arm is Physics3D.Bodies.RigidBody:\n"
                              "        box is Physics3D.Charges.Box\n"
                              "        pin is Physics3D.Charges.MateConnector\n"
                              "    hinge is Physics3D.Interactions.Hinge:\n"
                              "        charges: [arm.pin]\n"
                              "    slide is Physics3D.Interactions.Prismatic:\n"
                              "        charges: [arm.pin]\n";

// Builds the step of the actuator rows. With false, the actuator on "hinge" finds no joint and the
// message names the actuator, Test.drive. With true, both joints are recorded, so the row with the
// prismatic actuator fails on its one-dimensional side instead, and the message names the body,
// Test.rod.
std::function<void(Mapper&, const Root&)> mapActuator(bool hingeRecorded) {
    return [=](Mapper& mapper, const Root& root) {
        if (hingeRecorded) {
            Access::recordConstraint(mapper, root->getObject("hinge"), new zan::Hinge(nullptr, nullptr));
        }
        // Recorded in both cases, so that a joint missing from the record is the hinge's alone.
        // The joints get null bodies, since these rows need only their entry in the record.
        Access::recordConstraint(mapper, root->getObject("slide"), new zan::Prismatic(nullptr, nullptr));
        // The actuator has to be recorded before mapActuators runs, which takes no argument and
        // works on what the mapper holds.
        Access::recordActuator(mapper, root->getObject("drive"));
        mapper.mapActuators();
    };
}

// A track over a sprocket, with `wheels` as its road wheels.
std::string track(const std::string& wheels, const std::string& extra = "") {
    // `extra` goes in as members of the track, so its lines need eight spaces and a closing
    // newline. The wheels are named by their path from the root, such as track.plain. Both rows
    // put the faulty wheel between the sprocket and the idler, with correct neighbours on either
    // side.
    return "Test is Physics3D.System:\n"
           "    track is Vehicles.Tracks.System:\n"
           "        belt becomes Vehicles.Tracks.FixedLinkCountBelt:\n"
           "            link_count: 12\n"
           "            link_description becomes Vehicles.Tracks.BoxLinkDescription\n"
           "        sprocket is Vehicles.Tracks.RigidCylindricalSprocket\n"
           "        idler is Vehicles.Tracks.RigidCylindricalIdler:\n"
           "            local_transform.position.x: -1\n" +
           extra + "        road_wheels: " + wheels + "\n";
}

// Has the signature of a row's step, so rows pass it by name. The tracks are reached through the
// third pass over the whole system, not through a call for one track.
void mapTracks(Mapper& mapper, const Root& root) {
    mapper.mapSystemPass3(std::dynamic_pointer_cast<P3::System>(root), nullptr);
}

// Two shovels for two stages of the same method: "loose" has no body and stops at the body error,
// while "dig" has one, gets past that check and ends at the terrain warning, as the model holds no
// terrain.
const char* kShovel =
    "Test is Physics3D.System:\n"
    "    bucket is Physics3D.Bodies.RigidBody:\n"
    "        box is Physics3D.Charges.Box\n"
    "    dig is Terrain.Shovel:\n"
    "        body: bucket\n"
    "    loose is Terrain.Shovel\n";

// The row names become part of the test names, so they must be unique and made of letters and
// digits. Rows are independent: each loads its own text into a fresh fixture.
INSTANTIATE_TEST_SUITE_P(
    Table, DrivenPartReports,
    ::testing::Values(
        ReportCase{"GearWithoutUnits", std::string(kReportShafts) + "    gear is DriveTrain.Gear:\n        charges: [unmapped.input]\n",
                   [](Mapper& mapper, const Root& root) {
                       mapper.mapGear(*at<DT::Gear>(root, "gear"), "gear", rootSystem(root));
                   },
                   {{KorvoZan::MissingRigidBodyConnector, 7, 5}},
                   {}},
        ReportCase{"DifferentialWithAnAxleWithoutUnit",
                   std::string(kReportShafts) + "    diff is DriveTrain.Differential:\n"
                                          "        charges: [a.output, b.input, unmapped.input]\n",
                   [](Mapper& mapper, const Root& root) {
                       // Two of the three axles have units, and the one without is enough for an
                       // error. It is reported once, for the differential and not for the axle.
                       mapper.mapDifferential(at<DT::Differential>(root, "diff"), "diff", rootSystem(root));
                   },
                   {{KorvoZan::MissingRigidBodyConnector, 7, 5}},
                   {}},
        ReportCase{"TorqueConverterOnAPlainBody",
                   std::string(kReportShafts) + "    converter is DriveTrain.EmpiricalTorqueConverter:\n"
                                          "        charges: [a.output, wheel.hub]\n",
                   [](Mapper& mapper, const Root& root) {
                       // The first connector belongs to a shaft, the second to a rotational body
                       // that is no shaft, so having a mapped body is not enough here.
                       mapper.mapTorqueConverter(at<DT::EmpiricalTorqueConverter>(root, "converter"), "converter",
                                                 rootSystem(root));
                   },
                   {{KorvoZan::MissingRigidBodyConnector, 7, 5}},
                   {}},
        ReportCase{"EngineWithoutCharge", std::string(kReportShafts) + "    engine is DriveTrain.CombustionEngine\n",
                   [](Mapper& mapper, const Root& root) {
                       // An engine with no charges at all ends in the same error as one connected
                       // to something unsuitable.
                       mapper.mapCombustionEngine(at<DT::CombustionEngine>(root, "engine"), "engine", rootSystem(root));
                   },
                   {{KorvoZan::MissingRigidBodyConnector, 7, 5}},
                   {}},
        ReportCase{"GearDeclaredInABaseModel",
                   "# drive\n"
                   "Drive is Physics3D.System:\n"
                   "    gear is DriveTrain.Gear\n"
                   "Test is Drive\n",
                   [](Mapper& mapper, const Root& root) {
                       mapper.mapGear(*at<DT::Gear>(root, "gear"), "gear", rootSystem(root));
                   },
                   {{KorvoZan::MissingRigidBodyConnector, 3, 5}},
                   {}},
        ReportCase{"ActuatorWithoutJoint",
                   kReportActuated + "    drive is DriveTrain.HingeActuator:\n"
                               "        connector_1d: a.output\n"
                               "        mate_3d: hinge\n",
                   mapActuator(false), {}, {"error|Missing interaction for actuator: Test.drive"}},
        ReportCase{"ActuatorOnABodyWithoutUnit",
                   kReportActuated + "    drive is DriveTrain.PrismaticActuator:\n"
                               "        connector_1d: rod.end\n"
                               "        mate_3d: slide\n",
                   mapActuator(true), {}, {"error|Missing interaction for actuator: Test.rod"}},
        ReportCase{"RoadWheelOfAnotherKind",
                   track("[track.sprocket, track.plain, track.idler]", "        plain is Vehicles.Tracks.RoadWheel\n"),
                   mapTracks, {},
                   {"error|Road wheel Test.track.plain not inheriting from CylindricalRoadWheel, not supported."}},
        ReportCase{"WheelWithoutARigidBody",
                   track("[track.sprocket, track.bare, track.idler]", "        bare is Vehicles.Tracks.CylindricalRoller\n"),
                   mapTracks, {}, {"error|Could not find mapped body of Cylindrical Roller: Test.track.bare.body"}},
        ReportCase{"ShovelWithoutBody", kShovel,
                   [](Mapper& mapper, const Root& root) { mapper.mapShovel(*at<Korvo::Terrain::Shovel>(root, "loose")); },
                   {},
                   {"error|Internal error: Shovel body not found - shovel can't be added to terrain."}},
        ReportCase{"ShovelWithoutTerrain", kShovel,
                   [](Mapper& mapper, const Root& root) { mapper.mapShovel(*at<Korvo::Terrain::Shovel>(root, "dig")); },
                   {}, {"warning|No terrains found to add shovel to!"}},
        ReportCase{"SixDofCupWithoutJoints",
                   "Test is Physics3D.System:\n"
                   "    arm is Physics3D.Bodies.RigidBody\n"
                   "    cup is Robotics.EndEffectors.SixDofSuctionCup:\n"
                   "        gripper_connector.redirected_parent: arm\n"
                   "        geometry.path: \"@MESH@\"\n",
                   [](Mapper& mapper, const Root& root) {
                       // The missing gripper costs the cup its deformer and state toggler, not its
                       // mapping: the result must still be non-null, and only a warning is logged.
                       EXPECT_TRUE(mapper.mapSuctionCup(at<Korvo::Robotics::EndEffectors::SuctionCup>(root, "cup"),
                                                        nullptr));
                   },
                   {},
                   {"warning|Suction cup Test.cup has no mapped gripper body or joints; it gets no deformer and no "
                    "state toggler"}},
        ReportCase{"UnreadableDebugMesh", "Test is Physics3D.System\n",
                   [](Mapper& mapper, const Root&) {
                       // The marker's path is a constructor argument, so the row needs a mapper of
                       // its own, which shares the fixture's simulation. The failed read gives two
                       // lines in order: the reader's error, then the mapper's warning that it
                       // draws no marker.
                       Mapper drawing(mapper.getSimulation(), "model.korvo", nullptr, "/nonexistent/marker.obj");
                       // The reference keeps the body alive while its frame is in use.
                       zan::RigidBodyRef body = new zan::RigidBody();
                       drawing.debugRenderFrame(*body, *body->getFrame(), true);
                   },
                   {},
                   {"error|Cannot read mesh file /nonexistent/marker.obj: No such file or directory",
                    "warning|Debug mesh /nonexistent/marker.obj could not be read; no frame marker is drawn"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
