#pragma once
// Engine scenes for the scene export tests, built through the engine API:
// named objects with fixed UUIDs, so that exported text can be compared
// byte for byte, and the loading of exported text back onto a simulation.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "zan/RigidBody.h"
#include "zanCollide/Box.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/Simulation.h"

namespace KorvoZanTest {

// How near a value that went through a scene file comes back.
constexpr double roundTripTolerance = 1e-9;

inline void expectNear(const zan::AffineMatrix4x4& actual, const zan::AffineMatrix4x4& expected,
                       const std::string& what) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual(r, c), expected(r, c), roundTripTolerance) << what << " [" << r << "][" << c << "]";
        }
    }
}

inline void expectNear(const zan::Vec3& actual, const zan::Vec3& expected, const std::string& what) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], roundTripTolerance) << what << " [" << i << "]";
    }
}

// The UUID 00000000-0000-4000-8000-<n as twelve digits>.
inline zan::Uuid fixedUuid(unsigned n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012u", n);
    return zan::Uuid(std::string(text));
}

template <typename Object>
Object* withUuid(Object* object, unsigned n) {
    object->setUuid(fixedUuid(n));
    return object;
}

// An assembly named `name` with UUID 1.
inline zanSDK::AssemblyRef namedAssembly(const std::string& name) {
    zanSDK::AssemblyRef assembly = new zanSDK::Assembly(name);
    assembly->setUuid(fixedUuid(1));
    return assembly;
}

// A body of the given name and UUID, with mass 2 and a diagonal inertia.
inline zan::RigidBodyRef namedBody(const std::string& name, unsigned uuid) {
    zan::RigidBodyRef body = new zan::RigidBody(name);
    body->setUuid(fixedUuid(uuid));
    body->getMassProperties()->setMass(2);
    body->getMassProperties()->setInertiaTensor(zan::Vec3(1, 2, 3));
    return body;
}

// A geometry of the given name holding the shape.
inline zanCollide::GeometryRef namedGeometry(const std::string& name, zanCollide::Shape* shape) {
    zanCollide::GeometryRef geometry = new zanCollide::Geometry(shape);
    geometry->setName(name);
    return geometry;
}

inline std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Exported text evaluates along the standard bundles without an error.
inline void expectEvaluates(const std::string& text) {
    const auto [object, errors] =
        KorvoZan::parse_and_evaluate_string(std::string(KORVO_SOURCE_DIR) + "/bundles", text, "");
    EXPECT_NE(object, nullptr) << text;
    for (const auto& error : errors) {
        ADD_FAILURE() << "error " << error->getErrorCode() << " at " << error->getLine() << ":" << error->getColumn()
                      << "\n"
                      << text;
    }
}

// What loading exported text onto a fresh simulation gives.
struct ReloadedScene {
    explicit ReloadedScene(const std::string& text)
        : result(KorvoZan::load_korvo_string(simulation.get(), text, std::string(KORVO_SOURCE_DIR) + "/bundles")) {
        for (const auto& error : result.errors()) {
            ADD_FAILURE() << "load error " << error->getErrorCode() << " at " << error->getLine() << ":"
                          << error->getColumn() << "\n"
                          << text;
        }
        if (result.assembly()) {
            simulation->add(result.assembly());
        }
    }

    zanSDK::Assembly& assembly() const { return *result.assembly(); }
    // The engine body that the model's root member `member` became.
    zan::RigidBody* body(const std::string& member) const {
        for (const auto& body : result.assembly()->getRigidBodies()) {
            const std::string& name = body->getName().str();
            if (name == member || (name.size() > member.size() &&
                                   name.compare(name.size() - member.size() - 1, std::string::npos, "." + member) == 0)) {
                return body.get();
            }
        }
        return nullptr;
    }

    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result;
};

}  // namespace KorvoZanTest
