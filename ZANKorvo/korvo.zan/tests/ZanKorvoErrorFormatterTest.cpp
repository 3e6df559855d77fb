// One formatter words every error of a load: the engine layer's codes from
// their table, everything else as the core's formatter words it.

#include <gtest/gtest.h>

#include <string>

#include "korvo.error/ErrorFormatter.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.zan/ZanKorvoErrorFormatter.h"

namespace {

using Korvo::Error;
using Korvo::StringParameterError;

// Formats through the base class, as a load's error list is formatted, so the formatter itself has
// to tell a StringParameterError from a plain Error. The pointer is dereferenced unchecked: a case
// must hold an error.
std::string formatted(const std::shared_ptr<Error>& error) {
    KorvoZan::ZanKorvoErrorFormatter formatter;
    return formatter.format(*error);
}

// One row of the table below: an error and the complete line it must produce, position included.
struct FormatterCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // Held by the base type, so that rows with and without a string parameter fit in one table.
    std::shared_ptr<Error> error;
    std::string expected;
};

class EngineLayerText : public testing::TestWithParam<FormatterCase> {};

TEST_P(EngineLayerText, IsWordedAfterItsPosition) {
    // The whole text is compared, so a change to the position prefix fails every row, while a
    // change to one message fails just the rows of its code.
    EXPECT_EQ(formatted(GetParam().error), GetParam().expected);
}

// The create calls take the code, the two numbers of the position, the document and, for a
// StringParameterError, the text to insert. Code 16 at 3, 13 in "a" with "T.b.shape.radius = -1"
// gives "a:3:13 ", then "Invalid value ", the text, and ": it must be a positive number". An empty
// document at 0, 0 still gets its prefix, ":0:0 ". A code is looked up together with the error's
// class: codes 5 and 6 have a wording for both classes, 10 and 15 only with a text, and code 1
// only without, so the wrong pairing falls back to the "Unknown" line naming the class and the
// code.
INSTANTIATE_TEST_SUITE_P(
    Codes, EngineLayerText,
    testing::Values(
        FormatterCase{"UnexpectedModelType", Error::create(1, 3, 4, "m.korvo"),
             "m.korvo:3:4 Expected Model to inherit one of Body, Geometry or System"},
        FormatterCase{"MissingRigidBodyConnector", Error::create(2, 7, 5, "m.korvo"),
             "m.korvo:7:5 Hinge must have at least one mateconnector belonging to a RigidBody"},
        FormatterCase{"NotInitializedWithoutPosition", Error::create(3, 0, 0, ""),
             ":0:0 ZAN is not initialized, did you forget zanInit?"},
        FormatterCase{"ParallelMateConnectorAxes", Error::create(4, 1, 1, "a"),
             "a:1:1 main_axis and normal in MateConnector must not be parallel"},
        FormatterCase{"PathNotAbsoluteWithPath", StringParameterError::create(5, 2, 9, "a", "meshes/arm.obj"),
             "a:2:9 Path meshes/arm.obj is not absolute"},
        FormatterCase{"PathNotAbsoluteWithoutPath", Error::create(5, 2, 9, "a"), "a:2:9 Path is not absolute"},
        FormatterCase{"InvalidObjFileNamesTheFileAndWhy",
             StringParameterError::create(6, 1, 2, "a", "/m/arm.obj: No such file or directory"),
             "a:1:2 Invalid .obj file /m/arm.obj: No such file or directory"},
        FormatterCase{"InvalidObjFileWithoutFile", Error::create(6, 1, 2, "a"), "a:1:2 Invalid .obj file"},
        FormatterCase{"InvalidFrictionModel", Error::create(7, 1, 2, "a"), "a:1:2 Invalid friction model"},
        FormatterCase{"DuplicateAnnotation", Error::create(8, 1, 2, "a"), "a:1:2 Duplicate zan annotation"},
        FormatterCase{"MissingGeometryInstance", Error::create(9, 1, 2, "a"),
             "a:1:2 Instance must be associated with a valid geometry"},
        FormatterCase{"InvalidTriMeshNamesTheShapeAndWhy",
             StringParameterError::create(10, 1, 2, "a", "T.b.t: index 7 at position 2 is out of range for 3 vertices"),
             "a:1:2 Cannot build the mesh T.b.t: index 7 at position 2 is out of range for 3 vertices"},
        FormatterCase{"InvalidTriMeshWithoutShape", Error::create(10, 1, 2, "a"), "a:1:2 Unknown Error with error code 10"},
        FormatterCase{"MissingMassAndInertia", Error::create(11, 1, 2, "a"),
             "a:1:2 A rigid body without geometries must have explicit mass and inertia tensor"},
        FormatterCase{"NegativeMass", Error::create(12, 1, 2, "a"), "a:1:2 A rigid body's mass cannot be negative"},
        FormatterCase{"InertiaNotPositiveDefinite", Error::create(13, 1, 2, "a"),
             "a:1:2 A rigid body's inertia tensor must be positive definite"},
        FormatterCase{"DuplicateContactMaterialPair", Error::create(14, 1, 2, "a"),
             "a:1:2 Two surface contact models have the same material pair referenced"},
        FormatterCase{"MappingFailed", StringParameterError::create(15, 4, 5, "a", "Any does not represent an Array"),
             "a:4:5 Failed to map this object: Any does not represent an Array"},
        FormatterCase{"ValueNotPositive", StringParameterError::create(16, 3, 13, "a", "T.b.shape.radius = -1"),
             "a:3:13 Invalid value T.b.shape.radius = -1: it must be a positive number"},
        FormatterCase{"ValueNotFinite", StringParameterError::create(17, 3, 13, "a", "T.m.desired_speed = nan"),
             "a:3:13 Invalid value T.m.desired_speed = nan: it must be a finite number"},
        FormatterCase{"ValueNegative", StringParameterError::create(18, 3, 13, "a", "T.s.deformation.stiffness = -5"),
             "a:3:13 Invalid value T.s.deformation.stiffness = -5: it must not be negative"},
        FormatterCase{"ValueOutOfRange", StringParameterError::create(19, 3, 13, "a", "T.e.throttle = 2 (from 0 to 1)"),
             "a:3:13 Invalid value T.e.throttle = 2 (from 0 to 1): it is outside the range the engine takes"},
        FormatterCase{"ZeroDirection", StringParameterError::create(20, 3, 13, "a", "T.b.c.main_axis = (0, 0, 0)"),
             "a:3:13 Invalid value T.b.c.main_axis = (0, 0, 0): a direction must not be the zero vector"},
        FormatterCase{"JointOnOneBody", StringParameterError::create(21, 3, 13, "a", "T.h on T.b"),
             "a:3:13 Invalid joint T.h on T.b: a joint needs two different bodies, or one body and the world"},
        FormatterCase{"ConnectorBodyNotMapped", StringParameterError::create(22, 3, 13, "a", "T.h, connector T.b.c"),
             "a:3:13 Invalid joint T.h, connector T.b.c: a mate connector is on a rigid body that is not simulated, "
             "so the joint would hold nothing"},
        FormatterCase{"UnknownCode", Error::create(0, 1, 2, "a"), "a:1:2 Unknown Error with error code 0"},
        FormatterCase{"EngineCodeAsStringParameter", StringParameterError::create(1, 1, 2, "a", "x"),
             "a:1:2 Unknown StringParameterError with error code 1"},
        FormatterCase{"MappingFailedWithoutCause", Error::create(15, 1, 2, "a"), "a:1:2 Unknown Error with error code 15"}),
    [](const testing::TestParamInfo<FormatterCase>& info) { return std::string(info.param.name); });

// Codes outside the engine layer's table must pass through unchanged. The expected text comes from
// the core's formatter and not from literals, so rewording a core message needs no edit here.
TEST(EngineLayerFormatter, WordsCoreErrorsAsTheCoreDoes) {
    Korvo::ErrorFormatter core;
    // The list mixes plain errors with one that carries a parameter, so both classes are seen to
    // reach the core's wording. A braced list in a range-for needs one element type, so both
    // create functions have to return the same pointer type.
    for (const auto& error : {Error::create(10001, 2, 3, "m.korvo"), Error::create(30009, 1, 1, "m.korvo"),
                              StringParameterError::create(20002, 4, 8, "m.korvo", "speed")}) {
        // Only agreement between the two formatters is checked, position prefix included; the
        // wording itself is left to the core.
        EXPECT_EQ(formatted(error), core.format(*error));
    }
}

}  // namespace
