// Assemblies group engine objects, place them with their frame and take
// them into and out of a simulation.

#include "Scene.h"
#include "zan/Hinge.h"
#include "zan/MergedBody.h"
#include "zan/ObserverFrame.h"
#include "zanSDK/Assembly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zan::AffineMatrix4x4;
using zan::Name;
using zan::Vec3;
using zanSDK::Assembly;

// Handing back a ref_ptr leaves the test a reference of its own, so it can still ask the body for
// its simulation or velocity after an assembly or a simulation has let it go.
zan::ref_ptr<zan::RigidBody> namedBody(const char* name) {
    zan::ref_ptr<zan::RigidBody> b = new zan::RigidBody(name);
    b->add(new zanCollide::Geometry(new zanCollide::Box(Vec3(0.1, 0.1, 0.1))));
    return b;
}

TEST(Assembly, AddingTwiceChangesNothing) {
    zan::ref_ptr<Assembly> a = new Assembly("a");
    auto body = namedBody("b");
    zan::ref_ptr<Assembly> sub = new Assembly("sub");
    EXPECT_TRUE(a->add(body.get()));
    EXPECT_FALSE(a->add(body.get()));
    EXPECT_TRUE(a->add(sub.get()));
    EXPECT_FALSE(a->add(sub.get()));
    EXPECT_EQ(a->getRigidBodies().size(), 1u);
    EXPECT_EQ(a->getAssemblies().size(), 1u);
    // sub already lies below a, so taking a in would close a loop; a assembly added to itself is
    // the shortest such loop. Both are refused, which keeps the hierarchy a tree.
    EXPECT_FALSE(sub->add(a.get()));
    EXPECT_FALSE(a->add(a.get()));
}

TEST(Assembly, LookupByNameFindsOwnObjectsFirstThenSubAssembliesInOrder) {
    zan::ref_ptr<Assembly> root = new Assembly("root");
    zan::ref_ptr<Assembly> first = new Assembly("first");
    zan::ref_ptr<Assembly> second = new Assembly("second");
    zan::ref_ptr<Assembly> deep = new Assembly("deep");
    root->add(first.get());
    root->add(second.get());
    first->add(deep.get());
    auto inDeep = namedBody("wheel");
    auto inSecond = namedBody("wheel");
    deep->add(inDeep.get());
    second->add(inSecond.get());
    // Two bodies share the name. The one in deep wins although it lies a level further down,
    // because all of first, deep included, is searched before second: the search goes depth first,
    // not level by level.
    EXPECT_EQ(root->getRigidBody("wheel", true), inDeep.get());
    // Without the recursive flag just root's own list counts, and root holds no body itself.
    EXPECT_EQ(root->getRigidBody("wheel", false), nullptr);
    EXPECT_EQ(root->getAssembly("deep", true), deep.get());
    EXPECT_EQ(root->getAssembly("deep", false), nullptr);
    zan::ref_ptr<zan::ObserverFrame> tip = new zan::ObserverFrame(Name("tip"), inSecond.get(), AffineMatrix4x4());
    second->add(tip.get());
    EXPECT_EQ(root->getObserverFrame("tip", true), tip.get());
    zan::ref_ptr<zan::Hinge> hinge = new zan::Hinge(inDeep.get(), nullptr, nullptr, nullptr);
    hinge->setName("joint");
    deep->add(hinge.get());
    EXPECT_EQ(root->getConstraint("joint", true), hinge.get());
    // A recursive search that runs through the whole tree without a match ends in nullptr.
    EXPECT_EQ(root->getConstraint("missing", true), nullptr);
}

TEST(Assembly, FramePlacesItsBodiesAndSubAssemblies) {
    zan::ref_ptr<Assembly> root = new Assembly();
    root->getFrame()->setLocalTranslate({10, 0, 0});
    zan::ref_ptr<Assembly> sub = new Assembly();
    sub->getFrame()->setLocalRotate(zan::Quat(M_PI / 2, Vec3::Z_AXIS()));
    root->add(sub.get());
    auto body = namedBody("b");
    body->getFrame()->setLocalTranslate({1, 0, 0});
    sub->add(body.get());
    // Worked from the inside out: the quarter turn about z in sub takes the local (1, 0, 0) to (0,
    // 1, 0), and root's shift of 10 along x makes that (10, 1, 0).
    Vec3 p = body->getPosition();
    EXPECT_NEAR(p.x(), 10, 1e-12);
    EXPECT_NEAR(p.y(), 1, 1e-12);
    // Adding reads the transform the body already had as relative to the assembly. The local part
    // stays (1, 0, 0), and the world position is what changes.
    EXPECT_EQ(body->getLocalTransform().getTranslate(), Vec3(1, 0, 0));
}

TEST(Assembly, ContentFollowsItIntoAndOutOfASimulation) {
    auto sim = zanTest::simulation();
    zan::ref_ptr<Assembly> root = new Assembly();
    zan::ref_ptr<Assembly> sub = new Assembly();
    root->add(sub.get());
    auto early = namedBody("early");
    sub->add(early.get());
    EXPECT_TRUE(sim->add(root.get()));
    EXPECT_FALSE(sim->add(root.get()));
    auto late = namedBody("late");
    // sub is in the simulation through root by now, so a body added to it has to be passed on to
    // that simulation at once, without another call to add.
    sub->add(late.get());
    EXPECT_EQ(early->getSimulation(), sim.get());
    EXPECT_EQ(late->getSimulation(), sim.get());
    EXPECT_EQ(sim->getAssembly(""), root.get());
    sim->stepForward();
    // Knowing its simulation is not enough: a downward velocity after one step shows that the late
    // body is really being stepped under gravity.
    EXPECT_LT(late->getVelocity().z(), 0);
    EXPECT_TRUE(sim->remove(root.get()));
    EXPECT_EQ(early->getSimulation(), nullptr);
    EXPECT_EQ(late->getSimulation(), nullptr);
    EXPECT_TRUE(sim->getRigidBodies().empty());
}

// Records each time a simulation tells it that it joined or is leaving, with
// the bodies of `watched` that are in the simulation then.
class Recording : public Assembly {
public:
    // Both log and watched are kept by reference, so the vectors must outlive the recorder, and
    // the recorder sees what they hold at the time of each notification.
    Recording(const char* name, std::vector<std::string>& log,
              const std::vector<zan::ref_ptr<zan::RigidBody>>& watched)
        : Assembly(name), log(log), watched(watched) {}

    void addNotification(zanSDK::Simulation* simulation) override { record("joined", simulation); }
    void removeNotification(zanSDK::Simulation* simulation) override { record("leaves", simulation); }

private:
    // Letters come out in the order of watched, not in the order of joining. With watched as r, f,
    // d, s and all but s in the simulation, the entry for deep reads "joined deep with rfd".
    void record(const char* what, zanSDK::Simulation* simulation) {
        std::string in;
        for (const auto& body : watched)
            if (body->getSimulation() == simulation) in += body->getName().str();
        log.push_back(std::string(what) + " " + getName().str() + " with " + in);
    }

    std::vector<std::string>& log;
    const std::vector<zan::ref_ptr<zan::RigidBody>>& watched;
};

// root holds body r and the assemblies first (body f, holding deep with
// body d) and second (body s): an assembly is told it joined once all below
// it joined, and that it leaves before anything of it leaves, its own bodies
// going after those below it.
TEST(Assembly, ATreeJoinsDepthFirstAndIsToldAfterItsContentAndLeavesTheSameWay) {
    auto sim = zanTest::simulation();
    std::vector<std::string> log;
    std::vector<zan::ref_ptr<zan::RigidBody>> bodies{namedBody("r"), namedBody("f"), namedBody("d"), namedBody("s")};
    zan::ref_ptr<Assembly> root = new Recording("root", log, bodies);
    zan::ref_ptr<Assembly> first = new Recording("first", log, bodies);
    zan::ref_ptr<Assembly> deep = new Recording("deep", log, bodies);
    zan::ref_ptr<Assembly> second = new Recording("second", log, bodies);
    // The whole tree is put together before the simulation sees it, so the single add of root has
    // to bring in every level, and the log shows in which order it does.
    root->add(bodies[0].get());
    first->add(bodies[1].get());
    deep->add(bodies[2].get());
    second->add(bodies[3].get());
    first->add(deep.get());
    root->add(first.get());
    root->add(second.get());
    ASSERT_TRUE(sim->add(root.get()));
    // r, f and d go in on the way down; deep has nothing below it, so it is told first, then
    // first. Only then does second bring s, and root, told last, sees all four.
    EXPECT_EQ(log, (std::vector<std::string>{"joined deep with rfd", "joined first with rfd", "joined second with rfds",
                                             "joined root with rfds"}));
    // The simulation lists the assemblies of every level, not just the one it was given: root,
    // first, deep and second.
    EXPECT_EQ(sim->getAssemblies().size(), 4u);
    EXPECT_FALSE(sim->add(deep.get())) << "one listed already";
    log.clear();
    // One taken out on its own is passed over when its holder leaves.
    EXPECT_TRUE(sim->remove(deep.get()));
    // Body d left with deep, which leaves r, f and s. The call was made on the simulation, and
    // deep is not taken out of first by it.
    EXPECT_EQ(sim->getRigidBodies().size(), 3u);
    EXPECT_TRUE(sim->remove(root.get()));
    // Telling comes before removing: deep still sees its d, and root still sees r, f and s. By the
    // time second is told, f is gone with first, while r remains because root's own bodies go
    // last.
    EXPECT_EQ(log, (std::vector<std::string>{"leaves deep with rfds", "leaves root with rfs", "leaves first with rfs",
                                             "leaves second with rs"}));
    EXPECT_TRUE(sim->getRigidBodies().empty());
    EXPECT_TRUE(sim->getAssemblies().empty());
    EXPECT_FALSE(sim->remove(root.get()));
}

TEST(Assembly, MergedBodiesMoveAsOne) {
    auto sim = zanTest::simulation();
    // The top of this floor lies at z = 0 and its edge at x = 5.
    zanTest::box(*sim, {5, 5, 0.5}, {0, 0, -0.5}, zan::RigidBody::STATIC);
    // Two boxes side by side, the second hanging over an edge in the air.
    auto a = zanTest::box(*sim, {0.5, 0.5, 0.5}, {4.6, 0, 0.5});
    // It spans x from 5.2 to 5.4, wholly past the edge and 0.1 away from the first box, so neither
    // the floor nor a contact holds it up.
    auto b = zanTest::box(*sim, {0.1, 0.1, 0.1}, {5.3, 0, 0.9});
    zan::ref_ptr<zan::MergedBody> merged = new zan::MergedBody();
    // Naming the two bodies in the edge is enough to make them members; neither is added to the
    // merged body separately.
    merged->add(new zan::MergedBody::EmptyEdgeInteraction(a.get(), b.get()));
    EXPECT_EQ(merged->getRigidBodies().size(), 2u);
    sim->add(merged.get());
    // It is in one simulation at a time, added directly or with an assembly.
    auto other = zanTest::simulation();
    zan::ref_ptr<Assembly> elsewhere = new Assembly();
    other->add(elsewhere.get());
    // Both routes into the second simulation must be refused: the direct one, and the one through
    // an assembly that is already in it.
    EXPECT_FALSE(other->add(merged.get()));
    EXPECT_FALSE(elsewhere->add(merged.get()));
    EXPECT_EQ(merged->getSimulation(), sim.get());
    zanTest::step(*sim, 60);
    // The starting heights differ by 0.9 - 0.5 = 0.4. Unmerged, the second box would fall past the
    // edge for the whole run and the difference would be far from that.
    EXPECT_NEAR(b->getPosition().z() - a->getPosition().z(), 0.4, 1e-3);
}

// Plain addresses let one comparison check both which bodies a list holds and their order. They
// keep nothing alive, so the lists they come from must.
std::vector<const zan::RigidBody*> pointers(const std::vector<zan::ref_ptr<zan::RigidBody>>& bodies) {
    std::vector<const zan::RigidBody*> all;
    for (const auto& b : bodies) all.push_back(b.get());
    return all;
}

// At any length, what removals leave keeps the order of adding, in the
// assembly and in the simulation, and a body added again goes last; the
// simulation steps what it holds and nothing it let go.
TEST(Assembly, ListsKeepTheOrderOfAddingThroughRemovalsAtAnyLength) {
    for (int count : {5, 40, 300}) {
        SCOPED_TRACE(count);
        auto sim = zanTest::simulation();
        zan::ref_ptr<Assembly> arm = new Assembly();
        sim->add(arm.get());
        std::vector<zan::ref_ptr<zan::RigidBody>> bodies, loose;
        for (int i = 0; i < count; ++i) {
            bodies.push_back(namedBody(("b" + std::to_string(i)).c_str()));
            // Spacing of 3 along x, with the loose bodies 3 to the side, keeps these small boxes
            // from touching, so each falls freely.
            bodies.back()->setPosition(Vec3(3.0 * i, 0, 0));
            EXPECT_TRUE(arm->add(bodies.back().get()));
            // A body of the simulation's own after each of the arm's.
            loose.push_back(namedBody("loose"));
            loose.back()->setPosition(Vec3(3.0 * i, 3, 0));
            EXPECT_TRUE(sim->add(loose.back().get()));
        }
        // The simulation's list alternates between arm bodies and loose ones, so this takes out
        // every second entry and leaves gaps all along it.
        for (const auto& b : loose) EXPECT_TRUE(sim->remove(b.get()));
        for (int i = 0; i < count; i += 3) EXPECT_TRUE(arm->remove(bodies[i].get()));
        // Body 0 has just left through the arm, so the arm and the simulation must each refuse to
        // remove it again.
        EXPECT_FALSE(arm->remove(bodies[0].get()));
        EXPECT_FALSE(sim->remove(bodies[0].get()));
        // A step between the removals and the additions makes the simulation run while the removed
        // bodies are out, before some of them return.
        EXPECT_TRUE(sim->stepForward());
        // Multiples of 6 are multiples of 3 too, so each body added here was removed above; the
        // odd multiples of 3, such as 3 and 9, stay out.
        for (int i = 0; i < count; i += 6) EXPECT_TRUE(arm->add(bodies[i].get()));
        // Body 1 never left. Refusing it must also leave it in its old place rather than move it
        // to the end.
        EXPECT_FALSE(arm->add(bodies[1].get()));
        std::vector<const zan::RigidBody*> expected;
        for (int i = 0; i < count; ++i)
            if (i % 3 != 0) expected.push_back(bodies[i].get());
        // For a count of 5, bodies 0 and 3 go and 0 comes back, so the expected order is 1, 2, 4,
        // 0.
        for (int i = 0; i < count; i += 6) expected.push_back(bodies[i].get());
        EXPECT_EQ(pointers(arm->getRigidBodies()), expected);
        EXPECT_EQ(pointers(sim->getRigidBodies()), expected);
        // b3 was removed for good and b4 never was; both exist even at the smallest count of 5.
        EXPECT_EQ(sim->getRigidBody("b3"), nullptr);
        EXPECT_EQ(sim->getRigidBody("b4"), bodies[4].get());
        EXPECT_TRUE(sim->stepForward());
        EXPECT_EQ(bodies[3]->getSimulation(), nullptr);
        EXPECT_LT(bodies[1]->getVelocity().z(), 0);
        EXPECT_TRUE(sim->remove(arm.get()) && sim->getRigidBodies().empty());
        EXPECT_TRUE(sim->add(arm.get()));
        // The arm brings its bodies back in its own order, so those added again are still last.
        EXPECT_EQ(pointers(sim->getRigidBodies()), expected);
    }
}

} // namespace
