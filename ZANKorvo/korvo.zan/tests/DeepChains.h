#pragma once
// Trees built in code, far deeper than any model file nests, for the tests
// and the benchmark that walk them: system trees with owners set as the
// evaluator sets them, and engine assembly trees with a box body on every
// level.

#include <memory>
#include <string>

#include "bundles/Math/Math.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.runtime/Any.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zan/RigidBody.h"
#include "zanCollide/Box.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/Assembly.h"

namespace KorvoZan::Testing {

// A robot with an input and an output, evaluated from the bundles in
// `bundles`; null when the model does not evaluate cleanly.
inline std::shared_ptr<Korvo::Core::Object> robot(const std::string& bundles) {
    auto [object, errors] = KorvoZan::parse_and_evaluate_string(bundles,
                                                                "Arm is Robotics.Robots.Robot:\n"
                                                                "    command is Robotics.Signals.RobotInput\n"
                                                                "    state is Robotics.Signals.RobotOutput\n",
                                                                "Arm");
    return errors.empty() ? object : nullptr;
}

// `levels` systems, each the member "sub" of the one above and owned by it,
// each placed one metre above its holder; the deepest holds `bottom` as its
// member "robot".
inline std::shared_ptr<Korvo::Physics3D::System> systemChain(int levels,
                                                              const std::shared_ptr<Korvo::Core::Object>& bottom) {
    using Korvo::Core::Any;
    std::shared_ptr<Korvo::Physics3D::System> root;
    std::shared_ptr<Korvo::Physics3D::System> above;
    for (int i = 0; i < levels; ++i) {
        auto system = std::make_shared<Korvo::Physics3D::System>();
        auto pose = std::make_shared<Korvo::Physics3D::Transform>();
        pose->setDynamic("position", Any::fromObject(Korvo::Math::Vec3::fromXYZ(0.0, 0.0, 1.0)));
        pose->setOwner(system);
        system->setDynamic("local_transform", Any::fromObject(pose));
        if (above) {
            above->setDynamic("sub", Any::fromObject(system));
            system->setOwner(above);
        } else {
            root = system;
        }
        above = system;
    }
    above->setDynamic("robot", Any::fromObject(bottom));
    bottom->setOwner(above);
    return root;
}

inline std::string bodyName(int level) { return "b" + std::to_string(level); }

// Assembly a0 holds box body b0 and assembly a1, and so on down.
inline zanSDK::AssemblyRef assemblyChain(int levels) {
    zanSDK::AssemblyRef held;
    for (int i = levels - 1; i >= 0; --i) {
        zanSDK::AssemblyRef assembly = new zanSDK::Assembly("a" + std::to_string(i));
        zan::ref_ptr<zan::RigidBody> body = new zan::RigidBody(bodyName(i));
        body->add(new zanCollide::Geometry(new zanCollide::Box(zan::Vec3(0.1, 0.1, 0.1))));
        assembly->add(body.get());
        if (held) assembly->add(held.get());
        held = assembly;
    }
    return held;
}

}  // namespace KorvoZan::Testing
