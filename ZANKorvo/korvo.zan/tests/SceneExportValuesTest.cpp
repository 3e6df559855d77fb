// The scene export's values and names: reals in fixed notation, the value
// assignments and their printed form, engine names as identifiers and the
// registry of identifiers by UUID.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.parser/NodeToStringVisitor.h"
#include "korvo.zan/export/EnsureUniqueId.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "SceneExportFixture.h"

namespace {

using KorvoZan::ZanToKorvoMapper;
using KorvoZan::ZanToKorvoTrimeshMode;
using KorvoZanTest::fixedUuid;

// Each assignment is printed with its own line end, so the tests below can add up the texts of
// several entries and compare them in one go.
std::string printed(const Korvo::VarAssignPtr& assignment) {
    Korvo::NodeToStringVisitor printer(false);
    assignment->accept(printer);
    return printer.getText();
}

// A value with the number of digits to write it with, and the exact text expected.
struct RealCase {
    const char* name;
    unsigned precision;
    double value;
    std::string lexeme;
};

class RealTokens : public testing::TestWithParam<RealCase> {};

TEST_P(RealTokens, AreFixedWithExactlyThePrecisionsDigits) {
    const RealCase& c = GetParam();
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, c.precision);
    // The token is checked directly, without a printer in between, so the lexeme is what the
    // mapper itself produced.
    const Korvo::Token token = mapper.realToken(c.value);
    EXPECT_EQ(token.type, Korvo::TokenType::Number);
    EXPECT_EQ(token.lexeme, c.lexeme);
    // The number does not come from a source text, so its position is 0, 0.
    EXPECT_EQ(token.line, 0u);
    EXPECT_EQ(token.column, 0u);
}

const double inf = std::numeric_limits<double>::infinity();

// Rounding to the given digits may leave nothing of a value but its sign: -1e-7 at six digits is
// "-0.000000". With no digits the point goes too, so 2.25 is "2". 1e20 is written out with its
// twenty zeros, and a NaN becomes zero because there is no number to write for it.
INSTANTIATE_TEST_SUITE_P(
    SceneExport, RealTokens,
    testing::Values(RealCase{"OneAndAHalf", 6, 1.5, "1.500000"}, RealCase{"Negative", 6, -0.25, "-0.250000"},
                    RealCase{"Zero", 6, 0.0, "0.000000"}, RealCase{"NegativeZero", 6, -0.0, "-0.000000"},
                    RealCase{"SmallVanishes", 6, 1e-7, "0.000000"},
                    RealCase{"SmallNegativeKeepsItsSign", 6, -1e-7, "-0.000000"},
                    RealCase{"ThreeDigits", 3, 0.1, "0.100"}, RealCase{"NoDigitsNoPoint", 0, 2.25, "2"},
                    RealCase{"LargeWithoutExponent", 2, 1e20, "100000000000000000000.00"},
                    RealCase{"NotANumberAsZero", 3, std::nan(""), "0.000"}),
    [](const testing::TestParamInfo<RealCase>& info) { return std::string(info.param.name); });

TEST(SceneExportValues, InfinitiesAreTheLargestFiniteValuesOfTheirSign) {
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 1);
    for (double value : {inf, -inf}) {
        const std::string lexeme = mapper.realToken(value).lexeme;
        // None of these letters may occur: "e" and "E" would mean an exponent, "i" and "n" the
        // words inf or nan.
        EXPECT_EQ(lexeme.find_first_of("eEin"), std::string::npos) << lexeme;
        EXPECT_EQ(lexeme.substr(lexeme.size() - 2), ".0");
        // The largest double is a whole number, so fixed notation writes it out exactly and
        // reading it back gives the same value; copysign picks the sign that belongs to the
        // infinity.
        EXPECT_EQ(std::strtod(lexeme.c_str(), nullptr), std::copysign(std::numeric_limits<double>::max(), value));
    }
}

TEST(SceneExportValues, AssignmentsPrintAsDottedTargetsWithTheirValues) {
    // No precision is given here, and the default writes six digits, as in 1.500000.
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE);
    // The points in a target separate its segments, unlike those in the symbol value further down,
    // which stay inside one identifier and call for backquotes.
    EXPECT_EQ(printed(mapper.realAssignment("local_transform.position.x", 1.5)),
              "local_transform.position.x: 1.500000\n");
    EXPECT_EQ(printed(mapper.boolAssignment("enable_collisions", false)), "enable_collisions: false\n");
    EXPECT_EQ(printed(mapper.boolAssignment("zero_speed_as_spring", true)), "zero_speed_as_spring: true\n");
    EXPECT_EQ(printed(mapper.symbolAssignment("material", "steel")), "material: steel\n");
    // A symbol is one identifier, points and all.
    EXPECT_EQ(printed(mapper.symbolAssignment("material", "a.b")), "material: `a.b`\n");
    // Infinity has no name the bundles know: it is written as a number.
    EXPECT_EQ(printed(mapper.realAssignment("a.b", -inf)).substr(0, 8), "a.b: -17");
}

TEST(SceneExportValues, PrefixedAssignmentsKeepThePrefixTokens) {
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 1);
    // A position other than 0, 0, to see that the given token itself ends up in the target and not
    // a new one made from its text.
    const Korvo::Token inertia(Korvo::TokenType::Identifier, "inertia", 4, 9);
    auto assignment = mapper.realAssignmentIn({inertia, Korvo::Token(Korvo::TokenType::Identifier, "tensor", 0, 0)},
                                              "e00", 2.0);
    const auto& target = assignment->getTargetSegments();
    // Fatal on purpose: the lines below index into the segments.
    ASSERT_EQ(target.size(), 3u);
    EXPECT_EQ(target[0].line, 4u);
    EXPECT_EQ(target[0].column, 9u);
    EXPECT_EQ(printed(assignment), "inertia.tensor.e00: 2.0\n");
}

TEST(SceneExportValues, ASymmetricMatrixIsWrittenInItsFixedEntryOrder) {
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 0);
    std::string text;
    // The six arguments are the lower triangle column by column: 1, 4, 5 for the first column, 2,
    // 6 for the second and 3 for the last. The export writes nine entries, giving each
    // off-diagonal value twice, so 4 appears as e10 and as e01. With an empty prefix the entries
    // stand alone.
    for (const auto& entry : mapper.mapSPDMatrix3x3({}, zan::SPDMatrix3x3(1, 4, 5, 2, 6, 3))) {
        text += printed(entry);
    }
    EXPECT_EQ(text, "e00: 1\ne10: 4\ne20: 5\ne11: 2\ne01: 4\ne02: 5\ne22: 3\ne12: 6\ne21: 6\n");
}

TEST(SceneExportValues, FramesAndTransformsGiveSevenEntriesEvenAtTheIdentity) {
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE, 1);
    std::string text;
    // The name passed in becomes the first segment of each target. The frame is at the identity,
    // and its zeros are written all the same instead of being left out.
    for (const auto& entry : mapper.mapFrame(new zan::Frame(), "local_cm_transform")) {
        text += printed(entry);
    }
    EXPECT_EQ(text,
              "local_cm_transform.position.x: 0.0\nlocal_cm_transform.position.y: 0.0\n"
              "local_cm_transform.position.z: 0.0\nlocal_cm_transform.rotation.x: 0.0\n"
              "local_cm_transform.rotation.y: 0.0\nlocal_cm_transform.rotation.z: 0.0\n"
              "local_cm_transform.rotation.w: 1.0\n");
    text.clear();
    // The quaternion is given as x, y, z, w, so this is a half turn about the z axis and must
    // print with rotation.z 1.0 and rotation.w 0.0.
    const zan::AffineMatrix4x4 placed(zan::Quat(0, 0, 1, 0), zan::Vec3(1, 2, 3));
    for (const auto& entry : mapper.mapLocalTransform(placed)) {
        text += printed(entry);
    }
    EXPECT_EQ(text,
              "local_transform.position.x: 1.0\nlocal_transform.position.y: 2.0\nlocal_transform.position.z: 3.0\n"
              "local_transform.rotation.x: 0.0\nlocal_transform.rotation.y: 0.0\nlocal_transform.rotation.z: 1.0\n"
              "local_transform.rotation.w: 0.0\n");
}

TEST(SceneExportValues, NotANumberIsRefusedWhereItIsSetAndTheKeptValueWritten) {
    // Made first, because the message is logged while the translation is being set, before the
    // export starts.
    KorvoTest::LogCapture log;
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE);
    zanSDK::AssemblyRef assembly = KorvoZanTest::namedAssembly("scene");
    zan::RigidBodyRef body = KorvoZanTest::namedBody("crate", 2);
    // The engine refuses the translation where it is set and keeps the body
    // where it was; the export writes that.
    body->getFrame()->setLocalTranslate(zan::Vec3(0, std::nan(""), 0));
    assembly->add(body.get());
    const std::string text = mapper.assemblyToKorvo(assembly);
    // A NaN that did reach the export would be written as zero too, so this line alone does not
    // show that the engine refused it. The check of the log does.
    EXPECT_NE(text.find("local_transform.position.y: 0.000000\n"), std::string::npos) << text;
    EXPECT_TRUE(log.contains("[error] Translation (0, nan, 0) is not finite and is refused")) << log.text();
}

TEST(SceneExportNames, EngineNamesBecomeIdentifiers) {
    ZanToKorvoMapper mapper(nullptr, ZanToKorvoTrimeshMode::INLINE);
    const zan::Uuid uuid = fixedUuid(7);
    // Points become underscores, and so do the backquote and the line break in the next case,
    // while a space is kept: "a`b\nc d" gives "a_b_c d". An empty name falls back to the UUID.
    EXPECT_EQ(mapper.nameOrUuid("arm.link.1", uuid), "arm_link_1");
    EXPECT_EQ(mapper.nameOrUuid("a`b\nc d", uuid), "a_b_c d");
    EXPECT_EQ(mapper.nameOrUuid("", uuid), uuid.str());
    EXPECT_EQ(mapper.nameWithIndexOrUuid("plate", 3, uuid), "plate_3");
    EXPECT_EQ(mapper.nameWithIndexOrUuid("a.b", 0, uuid), "a_b_0");
    // The fallback drops the index, since the UUID is already unique without it.
    EXPECT_EQ(mapper.nameWithIndexOrUuid("", 7, uuid), uuid.str());
    EXPECT_EQ(mapper.uniqueModelName("", uuid), uuid.str());
    EXPECT_EQ(mapper.uniqueModelName("steel.grey", uuid), "steel_grey");
}

TEST(SceneExportNames, TheRegistryGivesOneIdentifierPerUuid) {
    KorvoZan::EnsureUniqueId registry;
    // The identifiers taken so far. The caller keeps the set and passes it to each call, and the
    // registry avoids what is in it.
    std::unordered_set<std::string> names;
    const zan::Uuid u1 = fixedUuid(1);
    const zan::Uuid u2 = fixedUuid(2);
    EXPECT_EQ(registry.ensureUniqueId("box", u1, names), "box");
    // The first user of a name keeps it unchanged; a later one with another UUID gets its own UUID
    // appended.
    EXPECT_EQ(registry.ensureUniqueId("box", u2, names), "box_" + u2.str());
    EXPECT_EQ(registry.lookupId(u1), "box");
    EXPECT_EQ(registry.lookupId(u2), "box_" + u2.str());
    // a.b and a_b collide once the point is replaced.
    EXPECT_EQ(registry.ensureUniqueId("a.b", fixedUuid(3), names), "a_b");
    EXPECT_EQ(registry.ensureUniqueId("a_b", fixedUuid(4), names), "a_b_" + fixedUuid(4).str());
    // A UUID registered again: an error when named, its text when not.
    try {
        registry.ensureUniqueId("other", u1, names);
        // Reached only when nothing was thrown, so a missing error fails the test instead of
        // passing unseen.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "UUID " + u1.str() + " used twice");
    }
    // The returned text does not replace the entry: the lookup below still finds "box" for this
    // UUID.
    EXPECT_EQ(registry.ensureUniqueId("", u1, names), u1.str());
    EXPECT_EQ(registry.lookupId(u1), "box");
    // After this the UUID is unknown, and a lookup throws instead of returning an empty name.
    registry.clear();
    try {
        registry.lookupId(u1);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "UUID " + u1.str() + " not found in names map");
    }
}

}  // namespace
