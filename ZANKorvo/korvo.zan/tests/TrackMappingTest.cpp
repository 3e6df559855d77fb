// Tracks from model text: the third pass makes an engine track of each
// track system, with its wheels, its nodes sized by the link description
// and its variations, and the tuning annotations; a track is stepped.

#include <cmath>
#include <functional>

#include "bundles/Vehicles/Vehicles.h"
#include "bundles/tests/TrackWheels.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/tests/MapperFixture.h"
#include "zan/Hinge.h"
#include "zanCollide/Box.h"

namespace {

using KorvoZanTest::MapperFixture;
namespace P3 = Korvo::Physics3D;
namespace Tracks = Korvo::Vehicles::Tracks;

// A track of `links` box links around a sprocket, an idler and two rollers.
// `links` and the lines of the link description and of the track system
// are spliced in.
std::string trackedVehicle(const std::string& links = "", const std::string& track = "", int count = 40) {
    return "Test is Physics3D.System:\n"
           "    wave is Vehicles.Tracks.SinusoidalVariation:\n"
           "        additional_amplitude: 0.01\n"
           "        period: 0.5\n"
           "    pulse is Vehicles.Tracks.DiscretePulseVariation:\n"
           "        additional_amplitude: 0.02\n"
           "        discrete_period: 3\n"
           "    still_pulse is Vehicles.Tracks.DiscretePulseVariation:\n"
           "        additional_amplitude: 0.02\n"
           "        discrete_period: 0\n"
           "    flat_wave is Vehicles.Tracks.SinusoidalVariation:\n"
           "        additional_amplitude: 0.01\n"
           "        period: 0\n"
           "    rubber is Physics.Charges.Material:\n"
           "        density: 1100\n"
           "    track is Vehicles.Tracks.System:\n" +
           track +
           "        belt becomes Vehicles.Tracks.FixedLinkCountBelt:\n"
           "            link_count: " +
           std::to_string(count) +
           "\n"
           "            link_description becomes Vehicles.Tracks.BoxLinkDescription:\n"
           "                width: 0.5\n"
           "                height: 0.04\n"
           "                contact_geometry.material: rubber\n"
           "                inertia.mass: 2\n" +
           links + KorvoBundleTest::kTrackWheels;
}

// Fixture for the mapping tests. A test first loads a model, which gives the fixture its root,
// then calls mapTracks(), and only then reads the track, the wheel bodies or the assembly.
// Annotations or a log capture that pass 3 should see must be in place before mapTracks().
class TrackMapping : public MapperFixture {
protected:
    // Passes 1 and 2, then pass 3 over the system tree.
    void mapTracks() {
        // The cast gives null if the loaded root is not a Physics3D.System, so the models here all
        // have one as their root.
        system = std::dynamic_pointer_cast<P3::System>(root);
        // The assembly comes first because pass 3 is handed it and adds the engine track to it.
        assembly = mapSystemTree(system);
        mapper->mapSystemPass3(system, assembly);
    }

    // Gives the first mapped track, or null where the mapping made none, so tests assert on it or
    // on the number of tracks before they use it. The pointer is borrowed: the mapper's list holds
    // the reference that keeps the track alive.
    zanVehicle::Track* track() const {
        return mapper->getTracks().empty() ? nullptr : mapper->getTracks().front().get();
    }

    // Goes from the wheel's model object to its model body and from there to the engine body that
    // the mapper recorded for it. It therefore works only after mapTracks(), and `wheel` is the
    // name inside the track system, such as "idler".
    zan::RigidBodyRef wheelBody(const std::string& wheel) {
        auto body = get<Tracks::IntertialRoadWheel>("track." + wheel)->body();
        return mapper->lookupZanRigidBody(std::dynamic_pointer_cast<P3::Bodies::RigidBody>(body));
    }

    // Both are set by mapTracks() and are empty until then.
    std::shared_ptr<P3::System> system;
    zanSDK::AssemblyRef assembly;
};

// The link box that the mapping put on a node's body.
struct NodeBox {
    // Half sizes along the node's axes: x is the link's height, y its width and z its length along
    // the belt.
    zan::Vec3 halfExtents;
    // Centre of the box relative to the node's body, taken from the geometry's own frame, not a
    // position in the world.
    zan::Vec3 position;
};

// Reads the box back from the engine body, so the tests compare what the engine will collide with
// and not what the model says. The checks are EXPECT and not ASSERT because gtest's ASSERT macros
// return without a value and can't be used in a function that returns one. A shape that is not a
// box is reported as a failure and gives default extents instead of a null dereference.
NodeBox nodeBox(const zanVehicle::TrackNode& node) {
    const auto& geometries = node.getRigidBody()->getGeometries();
    EXPECT_EQ(geometries.size(), 1u);
    auto* box = dynamic_cast<zanCollide::Box*>(geometries.front()->getShape());
    EXPECT_NE(box, nullptr);
    return {box ? box->getHalfExtents() : zan::Vec3(), geometries.front()->getFrame()->getLocalTranslate()};
}

// Maps the plain model without variations or annotations, compares the engine track with the
// numbers in the model text, and then steps it to see that the mapped parts hold together as a
// belt.
TEST_F(TrackMapping, AFixedLinkCountBeltBecomesATrackAroundItsWheels) {
    load(trackedVehicle());
    mapTracks();
    ASSERT_EQ(mapper->getTracks().size(), 1u);
    zanVehicle::Track* t = track();
    EXPECT_EQ(t->getName().str(), "Test.track_track");
    EXPECT_EQ(assembly->getAssembly("Test.track_track", false), t) << "the track goes into its owner's assembly";
    EXPECT_EQ(t->getNumberOfNodes(), 40u);
    EXPECT_EQ(t->getWidth(), 0.5);
    EXPECT_EQ(t->getThickness(), 0.04);
    EXPECT_EQ(t->getInitialTensionDistance(), 0.001);

    // The three lists run in parallel: entry i of each describes the same wheel, in the order in
    // which the engine track holds its wheels.
    const std::vector<std::string> wheels = {"sprocket", "idler", "front_roller", "rear_roller"};
    const std::vector<zanVehicle::TrackWheel::Model> models = {zanVehicle::TrackWheel::SPROCKET,
                                                               zanVehicle::TrackWheel::IDLER,
                                                               zanVehicle::TrackWheel::ROLLER,
                                                               zanVehicle::TrackWheel::ROLLER};
    const std::vector<double> x = {1.5, -1.5, 0.5, -0.5};
    // Asserted, since the loop below indexes the track's wheels by the length of the expected
    // list.
    ASSERT_EQ(t->getWheels().size(), 4u);
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        SCOPED_TRACE(wheels[i]);
        const zanVehicle::TrackWheel& wheel = *t->getWheels()[i];
        EXPECT_EQ(wheel.getModel(), models[i]);
        // Only the sprocket, at index 0, has the larger radius of 0.35.
        EXPECT_EQ(wheel.getRadius(), i == 0 ? 0.35 : 0.3);
        // Compares pointers: the track must roll on the very body that was mapped for the wheel,
        // not on a copy of it.
        EXPECT_EQ(wheel.getRigidBody(), wheelBody(wheels[i]).get());
        // The wheel's system already places its body: it stays where the
        // model puts it, not twice as far out.
        EXPECT_EQ(wheelBody(wheels[i])->getPosition(), zan::Vec3(x[i], 0, 0));
    }
    // The wheel turns about its centre axis: the engine's y axis turned.
    EXPECT_EQ(t->getWheels()[0]->getLocalTransform(), zan::AffineMatrix4x4());
    // The idler's transform takes the engine's y axis to -y, so its axis points opposite to the
    // sprocket's, whose transform is the identity. A rotation by half a turn leaves rounding
    // errors, hence a tolerance here and an exact comparison above.
    zan::Vec3 idlerAxis = t->getWheels()[1]->getLocalTransform().transformVector(zan::Vec3(0, 1, 0));
    EXPECT_NEAR((idlerAxis - zan::Vec3(0, -1, 0)).length(), 0, 1e-12);

    // Every node carries its link box, of the link's material and mass.
    zan::MaterialRef rubber = KorvoZanTest::Access::materialOf(*mapper, get<Korvo::Physics::Charges::Material>("rubber"));
    // Without this, a material that was never mapped would compare equal to a track that has none,
    // and the checks below would pass on two nulls.
    ASSERT_TRUE(rubber);
    EXPECT_EQ(t->getMaterial(), rubber.get());
    ASSERT_EQ(t->nodes().size(), 40u);
    for (const auto& node : t->nodes()) {
        NodeBox box = nodeBox(*node);
        // Half of the height 0.04 is 0.02 and half of the width 0.5 is 0.25. The length is not in
        // the model text; the engine derives it for the node, so it is read from there.
        EXPECT_EQ(box.halfExtents, zan::Vec3(0.02, 0.25, node->getLength() / 2));
        // The box is centred half a node length along z, so the node body's origin lies at one end
        // of the link. The closed loop check below relies on this: the distance between
        // neighbouring origins is then one link length.
        EXPECT_EQ(box.position, zan::Vec3(0, 0, node->getHalfExtents().z()));
        EXPECT_EQ(node->getRigidBody()->getGeometries().front()->getMaterial(), rubber.get());
        // The stated mass wins over the material's density: 1100 x 0.04 x 0.5 would give a mass of
        // 22 per unit of link length.
        EXPECT_EQ(node->getRigidBody()->getMassProperties()->getMass(), 2.0);
    }

    // Stepped, the belt stays a closed loop of its links.
    step(30);
    const auto& nodes = t->nodes();
    // The index wraps round, so node 39 is compared with node 0 and a belt that opened at its seam
    // would fail too.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        zan::Vec3 here = nodes[i]->getRigidBody()->getPosition();
        zan::Vec3 next = nodes[(i + 1) % nodes.size()]->getRigidBody()->getPosition();
        // Stops at the first body whose position has diverged, before its NaN or infinity spreads
        // through the distances.
        ASSERT_TRUE(here.isFinite());
        // Hinges give a little under load, so the gap between neighbours may differ from the link
        // length by up to 5 percent.
        EXPECT_NEAR((next - here).length(), nodes[i]->getLength(), 0.05 * nodes[i]->getLength()) << "node " << i;
    }
}

TEST_F(TrackMapping, OnlyAFixedLinkCountBeltMakesATrack) {
    load("Test is Physics3D.System:\n"
         "    track is Vehicles.Tracks.System\n");
    // A track system has a belt even when the text declares none. Checking that it exists shows
    // that the mapping passes over it because of its type and not because it is missing.
    ASSERT_NE(get<Tracks::Belt>("track.belt"), nullptr);
    mapTracks();
    EXPECT_TRUE(mapper->getTracks().empty());
    // An engine track is itself an assembly, so one that was added here without being listed by
    // the mapper would raise this count to 2.
    EXPECT_TRUE(assembly->getAssemblies().size() == 1u) << "only the track system's own assembly";
}

// Takes the path of a user's model, through the loader instead of separate passes called by the
// fixture, and checks that wheels, annotations and link boxes all arrive by that path as well.
TEST(TrackLoaded, AVehiclesTrackBecomesAnEngineTrackThroughTheLoadingApi) {
    KorvoZanTest::LoadedModel model(trackedVehicle("", "        .zan_track_hinge_compliance: 1e-8\n"
                                                       "        .zan_set_contact_reduction: \"MINIMAL\"\n"));
    ASSERT_EQ(model.mapper().getTracks().size(), 1u);
    zanVehicle::Track* t = model.mapper().getTracks().front().get();
    EXPECT_EQ(model.result.assembly()->getAssembly("Test.track_track"), t);
    EXPECT_EQ(t->getWheels().size(), 4u);
    EXPECT_EQ(t->getWheels()[0]->getRigidBody(), model.body("track.sprocket.body").get());
    ASSERT_EQ(t->nodes().size(), 40u);
    EXPECT_EQ(t->getProperties()->getHingeCompliance(), 1e-8);
    // "MINIMAL" reads back as level 1; the annotation table below has "MODERATE" as level 2.
    EXPECT_EQ(t->getInternalMergeProperties()->getContactReduction(), 1);
    for (const auto& node : t->nodes()) {
        EXPECT_EQ(nodeBox(*node).halfExtents, zan::Vec3(0.02, 0.25, node->getLength() / 2));
    }
    model.step(30);
    const auto& nodes = t->nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        zan::Vec3 gap = nodes[(i + 1) % nodes.size()]->getRigidBody()->getPosition() - nodes[i]->getRigidBody()->getPosition();
        EXPECT_NEAR(gap.length(), nodes[i]->getLength(), 0.05 * nodes[i]->getLength()) << "node " << i;
    }
}

// The amplitudes state what the mapping should add to the nominal 0.04 x 0.5 link. They must agree
// with the variation that `links` names: 0.02 for the pulse and 0.01 for the wave, as
// trackedVehicle() declares them.
struct VariationCase {
    const char* name;
    std::string links;  // lines of the link description
    double heightPulse;  // amplitude on every third node
    double widthPulse;
    double heightWave;  // amplitude of a sine of period 0.5 along the belt
    double widthWave;
    // Message texts without their level prefix, in the order logged; an empty list means that no
    // warning may appear.
    std::vector<std::string> warnings;
};

// Takes WithParamInterface and not TestWithParam, because the fixture already derives from
// testing::Test and a second such base would be ambiguous.
class LinkVariations : public TrackMapping, public ::testing::WithParamInterface<VariationCase> {};

// Works out the size of each node again from its index and compares it with the box on the engine
// node, which shows both the formula and that nodes are visited in belt order.
TEST_P(LinkVariations, SizeEachNodeInBeltOrder) {
    const VariationCase& c = GetParam();
    load(trackedVehicle(c.links));
    // Starts after load(), so that only messages from the mapping are compared with the expected
    // warnings.
    Korvo::Testing::LogCapture log;
    mapTracks();
    ASSERT_NE(track(), nullptr);
    const auto& nodes = track()->nodes();
    ASSERT_EQ(nodes.size(), 40u);
    const double pi = 3.141592653589793;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        const double length = nodes[i]->getLength();
        // Distance along the belt to the middle of node i, which takes all nodes to be equally
        // long. With a length of 0.2, node 0 is sampled at 0.1 and node 1 at 0.3.
        const double s = (i + 0.5) * length;
        // Nodes 0, 3, 6 and so on up to 39 are pulsed. As 40 is no multiple of 3, the neighbours
        // 39 and 0 are both pulsed where the belt closes.
        const bool pulsed = i % 3 == 0;
        // The argument grows by pi over each 0.5 of belt, so the sine changes sign every 0.5 and
        // repeats after 1.0. At s = 0.1 it is sin(0.2 pi) = 0.588, which makes a height wave of
        // 0.01 give 0.04588.
        const double h = 0.04 + (pulsed ? c.heightPulse : 0) + c.heightWave * std::sin(s / 0.5 * pi);
        const double w = 0.5 + (pulsed ? c.widthPulse : 0) + c.widthWave * std::sin(s / 0.5 * pi);
        // For a pulsed height of 0.06 the centre moves to x = (0.04 - 0.06) / 2 = -0.01, so the
        // box reaches from -0.04 to 0.02, and 0.02 is where the outer face of an unvaried link
        // lies.
        NodeBox box = nodeBox(*nodes[i]);
        EXPECT_NEAR(box.halfExtents.x(), h / 2, 1e-15);
        EXPECT_NEAR(box.halfExtents.y(), w / 2, 1e-15);
        // Extra height grows inwards, the outer face stays.
        EXPECT_NEAR(box.position.x(), (0.04 - h) / 2, 1e-15);
    }
    // One model box serves every node and keeps the last one's size.
    auto box = get<P3::Charges::Box>("track.belt.link_description.contact_geometry");
    // The model box stores full sizes and the engine half extents, hence the factor 2. Node 39 is
    // a pulsed one, so in the height pulse cases the size left behind is 0.06 and can be told from
    // the nominal 0.04.
    EXPECT_NEAR(box->size()->x(), nodeBox(*nodes.back()).halfExtents.x() * 2, 1e-15);
    std::vector<std::string> warnings;
    for (const auto& line : log.lines()) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; 8 is the length of "warning|". Lines of other levels are ignored.
        if (line.rfind("warning|", 0) == 0) warnings.push_back(line.substr(8));
    }
    // Compares the whole list, so a variation that is left out must be reported once and not once
    // for each of the 40 nodes.
    EXPECT_EQ(warnings, c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkVariations,
    ::testing::Values(
        VariationCase{"None", "", 0, 0, 0, 0, {}},
        VariationCase{"HeightPulseOnEveryThirdNodeFromTheFirst", "                variation.height_variation: pulse\n",
                      0.02, 0, 0, 0, {}},
        VariationCase{"WidthPulse", "                variation.width_variation: pulse\n", 0, 0.02, 0, 0, {}},
        VariationCase{"HeightWaveAlongTheBelt", "                variation.height_variation: wave\n", 0, 0, 0.01, 0,
                      {}},
        VariationCase{"HeightPulseAndWidthWave",
                      "                variation.height_variation: pulse\n"
                      "                variation.width_variation: wave\n",
                      0.02, 0, 0, 0.01, {}},
        VariationCase{"APulseOfPeriodZeroIsLeftOut",
                      "                variation.height_variation: still_pulse\n",
                      0, 0, 0, 0, {"Link variation Test.still_pulse has a discrete period of 0 and is left out"}},
        VariationCase{"AWaveOfPeriodZeroIsLeftOut",
                      "                variation.width_variation: flat_wave\n",
                      0, 0, 0, 0, {"Link variation Test.flat_wave has a period of 0 and is left out"}}),
    [](const auto& info) { return std::string(info.param.name); });

using Props = zanVehicle::TrackProperties;
using MergeProps = zanVehicle::TrackInternalMergeProperties;
// Checks the mapped track against a track with the engine's defaults.
using AnnotationCheck = std::function<void(const Props& mapped, const MergeProps& mappedMerge, const Props& fresh,
                                           const MergeProps& freshMerge)>;

// One row of the annotation table: the text to splice into the track system and the check to run
// on the resulting properties.
struct AnnotationCase {
    const char* name;
    std::string lines;  // annotations of the track system
    AnnotationCheck check;
    // Model text attaches one annotation of a name to an object: a second
    // one, the number 7 of the same name, is appended here.
    const char* secondSeven = nullptr;
};

class TrackAnnotations : public TrackMapping, public ::testing::WithParamInterface<AnnotationCase> {};

// Sets the annotations, maps the track and hands its properties to the case's check together with
// those of an untouched engine track. Eight nodes are enough, as nothing is stepped.
TEST_P(TrackAnnotations, TuneTheEngineTrack) {
    const AnnotationCase& c = GetParam();
    load(trackedVehicle("", c.lines, 8) +
         (c.secondSeven ? std::string("    spare is Vehicles.Tracks.CyclicVariation:\n        .") + c.secondSeven +
                              ": 7\n"
                        : std::string()));
    // The spare variation serves only to carry the second annotation, which is then appended after
    // the one from the text. This has to happen before mapTracks(), because the mapping is what
    // reads the annotations.
    if (c.secondSeven) {
        get<Tracks::System>("track")->appendToAnnotations(root->getObject("spare")->findAnnotations(c.secondSeven).front());
    }
    mapTracks();
    ASSERT_NE(track(), nullptr);
    // Built with the same node count, width, thickness and tension distance as the mapped track,
    // so that any difference in the properties comes from the mapping. The engine's defaults are
    // read from it and need not be repeated in the table.
    zanVehicle::TrackRef fresh = new zanVehicle::Track(8, 0.5, 0.04, 0.001);
    c.check(*track()->getProperties(), *track()->getInternalMergeProperties(), *fresh->getProperties(),
            *fresh->getInternalMergeProperties());
}

// Builds a check that a property has a given value. The lambda copies the getter and the value,
// since it outlives this call. T is deduced from both arguments, so the expected value must have
// exactly the getter's return type: 200.0 and not 200, std::uint64_t{3} and not 3.
template <typename T>
AnnotationCheck property(T (Props::*getter)() const, T expected) {
    return [=](const Props& p, const MergeProps&, const Props&, const MergeProps&) { EXPECT_EQ((p.*getter)(), expected); };
}
// The same for the properties that govern merging nodes, which the engine keeps in a separate
// object.
template <typename T>
AnnotationCheck mergeProperty(T (MergeProps::*getter)() const, T expected) {
    return [=](const Props&, const MergeProps& m, const Props&, const MergeProps&) { EXPECT_EQ((m.*getter)(), expected); };
}
// For annotations that must have no effect: the mapped value is compared with the fresh track's,
// whatever the engine's default is.
template <typename T>
AnnotationCheck unchanged(T (Props::*getter)() const) {
    return [=](const Props& p, const MergeProps&, const Props& f, const MergeProps&) { EXPECT_EQ((p.*getter)(), (f.*getter)()); };
}
template <typename T>
AnnotationCheck mergeUnchanged(T (MergeProps::*getter)() const) {
    return [=](const Props&, const MergeProps& m, const Props&, const MergeProps& f) { EXPECT_EQ((m.*getter)(), (f.*getter)()); };
}
// One annotation for either end is enough to enable the range; an end that is not given, or not
// given as a number, stays infinite.
AnnotationCheck hingeRange(double lower, double upper) {
    return [=](const Props& p, const MergeProps&, const Props&, const MergeProps&) {
        EXPECT_TRUE(p.getEnableHingeRange());
        EXPECT_EQ(p.getHingeRangeRange(), zan::RangeReal(lower, upper));
    };
}

const double inf = zan::Infinity;

// Counts are cut to whole numbers, 3.9 to 3 and 4.7 to 4. A negative average direction count is
// widened with its sign, so -2 becomes 2^64 - 2, written ~1, while 1e12 exceeds the int32 maximum
// of 2147483647 and changes nothing; a negative merge segment count is passed over. Where a second
// annotation holds 7, the rows differ: for the hinge compliance the first one decides, so "soft"
// leaves the default, but for the lock compliance the 7 after "stiff" is found and used.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackAnnotations,
    ::testing::Values(
        AnnotationCase{"NodeWheelOverlap", "        .zan_track_node_wheel_overlap: 0.01\n",
                       property(&Props::getTransformNodesToWheelsOverlap, 0.01)},
        AnnotationCase{"MergeNodesToWheelsOnInitialize", "        .zan_track_on_initialize_merge_nodes_to_wheels: true\n",
                       property(&Props::getEnableOnInitializeMergeNodesToWheels, true)},
        AnnotationCase{"TransformNodesToWheelsOnInitialize",
                       "        .zan_track_on_initialize_transform_nodes_to_wheels: false\n",
                       property(&Props::getEnableOnInitializeTransformNodesToWheels, false)},
        AnnotationCase{"HingeRange",
                       "        .zan_track_hinge_range_lower: -0.5\n        .zan_track_hinge_range_upper: 0.25\n",
                       hingeRange(-0.5, 0.25)},
        AnnotationCase{"HingeRangeUpperOnly", "        .zan_track_hinge_range_upper: 0.1\n", hingeRange(-inf, 0.1)},
        AnnotationCase{"HingeRangeLowerAsTextIsOpen", "        .zan_track_hinge_range_lower: \"low\"\n",
                       hingeRange(-inf, inf)},
        AnnotationCase{"NoHingeRange", "", unchanged(&Props::getEnableHingeRange)},
        AnnotationCase{"HingeCompliance", "        .zan_track_hinge_compliance: 1e-8\n",
                       property(&Props::getHingeCompliance, 1e-8)},
        AnnotationCase{"HingeComplianceFirstAsTextSetsNothing", "        .zan_track_hinge_compliance: \"soft\"\n",
                       unchanged(&Props::getHingeCompliance), "zan_track_hinge_compliance"},
        AnnotationCase{"HingeRelaxationTime", "        .zan_track_hinge_relaxation_time: 0.05\n",
                       property(&Props::getHingeDamping, 0.05)},
        AnnotationCase{"StabilizingFriction", "        .zan_track_stabilizing_friction_parameter: 0.3\n",
                       property(&Props::getStabilizingHingeFrictionParameter, 0.3)},
        AnnotationCase{"MinStabilizingNormalForce", "        .zan_track_min_stabilizing_normal_force: 200\n",
                       property(&Props::getMinStabilizingHingeNormalForce, 200.0)},
        AnnotationCase{"MergeThreshold", "        .zan_track_node_wheel_merge_threshold: -0.1\n",
                       property(&Props::getNodesToWheelsMergeThreshold, -0.1)},
        AnnotationCase{"SplitThreshold", "        .zan_track_node_wheel_split_threshold: -0.05\n",
                       property(&Props::getNodesToWheelsSplitThreshold, -0.05)},
        AnnotationCase{"NodesInAverageDirectionTruncated", "        .zan_track_num_nodes_in_average_direction: 3.9\n",
                       property(&Props::getNumNodesIncludedInAverageDirection, std::uint64_t{3})},
        AnnotationCase{"NodesInAverageDirectionNegativeWidensWithItsSign",
                       "        .zan_track_num_nodes_in_average_direction: -2\n",
                       property(&Props::getNumNodesIncludedInAverageDirection, ~std::uint64_t{1})},
        AnnotationCase{"NodesInAverageDirectionBeyondInt32IsPassedOver",
                       "        .zan_track_num_nodes_in_average_direction: 1e12\n",
                       unchanged(&Props::getNumNodesIncludedInAverageDirection)},
        AnnotationCase{"EnableMerge", "        .zan_set_enable_merge: true\n", mergeProperty(&MergeProps::getEnableMerge, true)},
        AnnotationCase{"ContactReduction", "        .zan_set_contact_reduction: \"MODERATE\"\n",
                       mergeProperty(&MergeProps::getContactReduction, 2)},
        AnnotationCase{"ContactReductionIsCaseSensitive", "        .zan_set_contact_reduction: \"moderate\"\n",
                       mergeUnchanged(&MergeProps::getContactReduction)},
        AnnotationCase{"ContactReductionNeedsALevelName", "        .zan_set_contact_reduction: \"some\"\n",
                       mergeUnchanged(&MergeProps::getContactReduction), "zan_set_contact_reduction"},
        AnnotationCase{"EnableLockToReachMergeCondition", "        .zan_set_enable_lock_to_reach_merge_condition: true\n",
                       mergeProperty(&MergeProps::getEnableLockToReachMergeCondition, true)},
        AnnotationCase{"LockComplianceAnyNumber",
                       "        .zan_set_lock_to_reach_merge_condition_compliance: \"stiff\"\n",
                       mergeProperty(&MergeProps::getLockToReachMergeConditionCompliance, 7.0),
                       "zan_set_lock_to_reach_merge_condition_compliance"},
        AnnotationCase{"LockRelaxationTime", "        .zan_set_lock_to_reach_merge_condition_relaxation_time: 0.2\n",
                       mergeProperty(&MergeProps::getLockToReachMergeConditionDamping, 0.2)},
        AnnotationCase{"NodesPerMergeSegmentTruncated", "        .zan_set_num_nodes_per_merge_segment: 4.7\n",
                       mergeProperty(&MergeProps::getNumNodesPerMergeSegment, std::uint64_t{4})},
        AnnotationCase{"NodesPerMergeSegmentNegativeIsPassedOver", "        .zan_set_num_nodes_per_merge_segment: -1\n",
                       mergeUnchanged(&MergeProps::getNumNodesPerMergeSegment)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
