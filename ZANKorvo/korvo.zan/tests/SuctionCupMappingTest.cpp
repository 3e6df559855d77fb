// Suction cups from model text: an engine cup on the cup's body that holds
// a crate while the pump is on; a six-degree-of-freedom cup with its mesh
// deformer and state toggler among the listeners; cups that cannot be
// mapped in full.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>

#include "bundles/Robotics/Robotics.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/SuctionCupStateToggler.h"
#include "korvo.zan/tests/MapperFixture.h"
#include "zan/LockJoint.h"
#include "zanModel/SuctionGripper.h"
#include "zanUtil/TrimeshDeformer.h"

namespace {

using KorvoZanTest::Access;
using KorvoZanTest::MapperFixture;
namespace P3 = Korvo::Physics3D;
namespace EndEffectors = Korvo::Robotics::EndEffectors;

// An arm whose tool sits 5 cm above a crate on a floor; the cup "pad"
// works on the arm's own body, the six-degree-of-freedom cup "soft" hangs
// from the arm on its joints. `extra` lines join the system.
std::string suctionScene(const std::string& mesh, const std::string& extra = "") {
    return "Test is Physics3D.System:\n"
           "    arm is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.25)\n"
           "        box is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(0.05, 0.05, 0.05)\n"
           "            enable_collisions: false\n"
           "    crate is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.1)\n"
           "        box is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(0.2, 0.2, 0.2)\n"
           "    floor is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, -0.5)\n"
           "        box is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(2, 2, 1)\n"
           "    pad is Robotics.EndEffectors.SuctionCup:\n"
           "        body: arm\n"
           "        lip_radius: 0.03\n"
           "        resting_height: 0.05\n"
           "        lip_normal: Math.Vec3.fromXYZ(0, 0, -1)\n"
           "        gripper_connector.redirected_parent: arm\n"
           "    soft is Robotics.EndEffectors.SixDofSuctionCup:\n"
           "        local_transform.position: Math.Vec3.fromXYZ(1, 0, 0)\n"
           "        local_geometry_axis: Math.Vec3.fromXYZ(0, 0, -1)\n"
           "        gripper_connector.redirected_parent: arm\n"
           "        gripper_connector.position: Math.Vec3.fromXYZ(1, 0, -0.1)\n"
           "        geometry.path: \"" +
           mesh + "\"\n" + extra;
}

// Lifts the arm at 0.5 m/s for a second, the speed reached over a quarter
// second as an arm accelerates (a jump to it in one step would tear the
// crate off), and stops it; returns the height gained. `step` steps once.
template <typename Step>
double liftArm(zan::RigidBody& arm, Step step) {
    double height = 0;
    for (int i = 1; i <= 60; ++i) {
        arm.setVelocity(zan::Vec3(0, 0, 0.5 * std::min(1.0, i / 15.0)));
        height += arm.getVelocity().z() / 60;
        step();
    }
    arm.setVelocity(zan::Vec3());
    return height;
}

class SuctionCupMapping : public MapperFixture {
protected:
    void SetUp() override {
        mesh = tree.write("cup.obj", "v 0 0 0\nv 0.02 0 0\nv 0 0.02 0\nv 0 0 -0.02\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n")
                   .string();
    }

    // Passes 1 and 2, the floor held still and the arm moved by hand, the
    // cup joints as locks between their connectors' bodies, and a gripper
    // on the arm with a vacuum system whose pump is `pump`.
    void mapScene(bool pump) {
        system = std::dynamic_pointer_cast<P3::System>(root);
        mapSystemTree(system);
        body("floor")->setMotionControl(zan::RigidBody::STATIC);
        body("arm")->setMotionControl(zan::RigidBody::KINEMATICS);
        for (const char* joint : {"soft.collapsed_joint", "soft.resting_joint"}) {
            mapLock(get<P3::Interactions::Lock>(joint));
        }
        gripper = new zanModel::SuctionGripper(body("arm").get());
        vacuum = new zanModel::VacuumSystem(0.5);
        vacuum->setEnablePump(pump);
        gripper->setVacuumSystem(vacuum.get());
    }

    zanModel::SuctionCupRef mapCup(const char* name) {
        zanModel::SuctionCupRef cup = mapper->mapSuctionCup(get<EndEffectors::SuctionCup>(name), vacuum.get());
        if (cup) {
            gripper->addSuctionCup(cup.get());
        }
        return cup;
    }

    void mapLock(const std::shared_ptr<P3::Interactions::Lock>& lock) {
        auto charges = lock->charges();
        zan::ref_ptr<zan::Constraint> joint = locks[lock->getName()] = new zan::LockJoint(
            bodyOf(charges[0]).get(), mapper->mapMateConnector(charges[0]).get(), bodyOf(charges[1]).get(),
            mapper->mapMateConnector(charges[1]).get());
        Access::recordConstraint(*mapper, lock, joint);
        simulation->add(joint.get());
    }

    zan::RigidBodyRef bodyOf(const std::shared_ptr<P3::Charges::MateConnector>& connector) {
        auto redirected = std::dynamic_pointer_cast<P3::Charges::RedirectedMateConnector>(connector);
        auto owner = redirected && redirected->redirected_parent() ? redirected->redirected_parent()
                                                                    : connector->getOwner();
        return mapper->lookupZanRigidBody(std::dynamic_pointer_cast<P3::Bodies::RigidBody>(owner));
    }

    zan::RigidBodyRef body(const std::string& name) { return mapper->lookupZanRigidBody(get<P3::Bodies::RigidBody>(name)); }

    KorvoTest::TempTree tree;
    std::string mesh;
    std::map<std::string, zan::ref_ptr<zan::Constraint>> locks;
    std::shared_ptr<P3::System> system;
    zanModel::SuctionGripperRef gripper;
    zanModel::VacuumSystemRef vacuum;
};

TEST_F(SuctionCupMapping, ACupHoldsTheCrateWhileThePumpIsOn) {
    load(suctionScene(mesh));
    mapScene(true);
    zanModel::SuctionCupRef cup = mapCup("pad");
    ASSERT_TRUE(cup);
    EXPECT_EQ(cup->getRigidBody(), body("arm").get());
    EXPECT_EQ(cup->getLipRadius(), 0.03);
    EXPECT_EQ(cup->getRestingHeight(), 0.05);
    EXPECT_EQ(cup->getNumLipPoints(), 8u);
    EXPECT_EQ(cup->getLipNormal(), zan::Vec3(0, 0, -1));
    EXPECT_EQ(cup->getLipReach(), 0.01);
    EXPECT_TRUE(mapper->getEventListeners().empty()) << "a plain cup has no listeners";
    simulation->add(gripper.get());

    step(5);
    ASSERT_EQ(cup->getHeldBody(), body("crate").get());
    const double height = liftArm(*body("arm"), [this] { step(1); });
    step(30);
    EXPECT_NEAR(body("crate")->getPosition().z(), 0.1 + height, 0.02) << "lifted with the arm and held";
    vacuum->setEnablePump(false);
    step(60);
    EXPECT_EQ(cup->getHeldBody(), nullptr);
    EXPECT_NEAR(body("crate")->getPosition().z(), 0.1, 0.01) << "dropped onto the floor";
}

TEST_F(SuctionCupMapping, ASixDofCupGetsItsDeformerAndToggler) {
    load(suctionScene(mesh));
    mapScene(false);
    const zan::AffineMatrix4x4 bodyBefore = body("soft.body")->getLocalTransform();
    zanModel::SuctionCupRef cup = mapCup("soft");
    ASSERT_TRUE(cup);
    EXPECT_EQ(cup->getRigidBody(), body("soft.body").get());
    EXPECT_EQ(cup->getLipNormal(), zan::Vec3(0, 0, 1)) << "the model's default normal";

    const auto& listeners = mapper->getEventListeners();
    ASSERT_EQ(listeners.size(), 2u);
    auto* deformer = dynamic_cast<zanUtil::TrimeshDeformer*>(listeners[0].get());
    auto* toggler = dynamic_cast<KorvoZan::SuctionCupStateToggler*>(listeners[1].get());
    ASSERT_NE(deformer, nullptr) << "the deformer comes first";
    ASSERT_NE(toggler, nullptr);

    zanCollide::GeometryRef geometry = Access::geometryOf(*mapper, get<Korvo::Core::Object>("soft.geometry"));
    ASSERT_TRUE(geometry);
    EXPECT_EQ(deformer->getGeometry(), geometry.get());
    EXPECT_EQ(deformer->getTrimesh(), geometry->getShapes()[0].get());
    EXPECT_FALSE(deformer->getEnableUpdateCollisionGeometry());
    EXPECT_TRUE(deformer->isActive());
    EXPECT_EQ(deformer->getAxis(), zan::Vec3(0, 0, -1));
    // The body frame on the cup's body, the gripper frame at the gripper
    // connector on the arm.
    zan::Frame* bodyFrame = deformer->getFirstFrame();
    zan::Frame* gripperFrame = deformer->getSecondFrame();
    EXPECT_EQ(bodyFrame->getParent(), body("soft.body")->getFrame());
    EXPECT_EQ(bodyFrame->getLocalMatrix(), zan::AffineMatrix4x4());
    EXPECT_EQ(gripperFrame->getParent(), body("arm")->getFrame());
    // The connector's position as the model gives it, in the arm's frame.
    EXPECT_EQ(gripperFrame->getLocalTranslate(), zan::Vec3(2, 0, -0.35));

    EXPECT_EQ(toggler->getCup(), cup.get());
    EXPECT_EQ(toggler->getFrameA(), gripperFrame);
    EXPECT_EQ(toggler->getFrameB(), bodyFrame);
    EXPECT_EQ(toggler->getVacuumSystem(), vacuum.get());
    EXPECT_EQ(toggler->getCollapsedConstraint(), locks["Test.soft.collapsed_joint"].get());
    EXPECT_EQ(toggler->getRestingConstraint(), locks["Test.soft.resting_joint"].get());

    // The cup's assembly already places its body at the cup's transform.
    EXPECT_EQ(body("soft.body")->getLocalTransform(), bodyBefore);

    // With the pump off the resting joint holds from the first step on.
    for (const auto& listener : listeners) {
        simulation->add(listener.get(), 50);
    }
    simulation->add(gripper.get());
    step(1);
    EXPECT_TRUE(toggler->getRestingConstraint()->getEnable());
    EXPECT_FALSE(toggler->getCollapsedConstraint()->getEnable());
}

// Through the loading API: the vacuum gripper's engine gripper on the arm
// holds the crate while its pump is on, and its six-degree-of-freedom cup
// rests on its resting joint while it grips nothing.
TEST_F(SuctionCupMapping, AVacuumGrippersCupHoldsTheCrateThroughTheLoadingApi) {
    KorvoZanTest::LoadedModel model(suctionScene(mesh,
                                                 "    gripper is Robotics.EndEffectors.VacuumGripper:\n"
                                                 "        suction_cups: [pad, soft]\n"
                                                 "        activated: true\n"
                                                 "    kinematically_controlled: [arm, floor]\n"));
    auto* gripper = dynamic_cast<zanModel::SuctionGripper*>(model.result.assembly()->getAssembly("Test.gripper"));
    ASSERT_NE(gripper, nullptr);
    ASSERT_EQ(gripper->getSuctionCups().size(), 2u);
    zanModel::SuctionCup* pad = gripper->getSuctionCups()[0].get();
    EXPECT_EQ(pad->getRigidBody(), model.body("arm").get());
    const auto& listeners = model.mapper().getEventListeners();
    ASSERT_EQ(listeners.size(), 2u);
    auto* toggler = dynamic_cast<KorvoZan::SuctionCupStateToggler*>(listeners[1].get());
    ASSERT_NE(toggler, nullptr);
    EXPECT_EQ(toggler->getVacuumSystem(), gripper->getVacuumSystem());

    model.step(5);
    ASSERT_EQ(pad->getHeldBody(), model.body("crate").get());
    EXPECT_TRUE(toggler->getRestingConstraint()->getEnable()) << "the soft cup touches nothing";
    const double height = liftArm(*model.body("arm"), [&model] { model.step(1); });
    model.step(30);
    EXPECT_NEAR(model.body("crate")->getPosition().z(), 0.1 + height, 0.02);
    gripper->getVacuumSystem()->setEnablePump(false);
    model.step(60);
    EXPECT_NEAR(model.body("crate")->getPosition().z(), 0.1, 0.01);
}

struct PartialCupCase {
    const char* name;
    const char* cup;
    bool mapped;  // an engine cup comes back
    std::vector<std::string> warnings;
    bool unmappedLocks = false;
    bool strayBody = false;     // the cup's body is not mapped
    bool strayGripper = false;  // the gripper connector's parent is not mapped
    bool noMesh = false;        // the cup's mesh file does not exist
};

class PartialCups : public SuctionCupMapping, public ::testing::WithParamInterface<PartialCupCase> {};

TEST_P(PartialCups, GetNoListeners) {
    const PartialCupCase& c = GetParam();
    load(suctionScene(c.noMesh ? mesh + ".missing" : mesh, "    loose is Robotics.EndEffectors.SuctionCup\n"));
    Korvo::Testing::LogCapture log;
    system = std::dynamic_pointer_cast<P3::System>(root);
    mapSystemTree(system);
    // A body that no mapping has seen.
    auto stray = Korvo::Core::Any::fromObject(std::make_shared<P3::Bodies::RigidBody>());
    if (c.strayBody) {
        get<EndEffectors::SuctionCup>("loose")->setDynamic("body", std::move(stray));
    } else if (c.strayGripper) {
        get<P3::Charges::RedirectedMateConnector>("soft.gripper_connector")->setDynamic("redirected_parent", std::move(stray));
    }
    if (!c.unmappedLocks) {
        for (const char* joint : {"soft.collapsed_joint", "soft.resting_joint"}) {
            mapLock(get<P3::Interactions::Lock>(joint));
        }
    }
    vacuum = new zanModel::VacuumSystem(0.5);
    zanModel::SuctionCupRef cup = mapper->mapSuctionCup(get<EndEffectors::SuctionCup>(c.cup), vacuum.get());
    EXPECT_EQ(bool(cup), c.mapped);
    EXPECT_TRUE(mapper->getEventListeners().empty());
    std::vector<std::string> warnings;
    for (const auto& line : log.lines()) {
        if (line.rfind("warning|", 0) == 0) warnings.push_back(line.substr(8));
    }
    EXPECT_EQ(warnings, c.warnings);
}

const char* kNoToggler =
    "Suction cup Test.soft has no mapped gripper body or joints; it gets no deformer and no state toggler";

INSTANTIATE_TEST_SUITE_P(
    Table, PartialCups,
    ::testing::Values(
        PartialCupCase{"UnmappedBody", "loose", false, {}, false, true},
        PartialCupCase{"SixDofCupWithoutJoints", "soft", true, {kNoToggler}, true},
        PartialCupCase{"SixDofCupOnAnUnmappedGripper", "soft", true, {kNoToggler}, false, false, true},
        // Its geometry then has no shape; the mapping reports the file.
        PartialCupCase{"SixDofCupWithoutAMesh", "soft", true, {}, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
