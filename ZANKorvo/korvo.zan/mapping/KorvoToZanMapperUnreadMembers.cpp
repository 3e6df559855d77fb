// Members a model may set that the simulation does not use, and "zan_"
// annotations it may carry that no step reads: each warns once per mapping,
// naming the member (or annotation) and the first object that sets it, so
// that a model does not silently count on what has no effect.

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "bundles/DriveTrain/DriveTrain.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Robotics/Robotics.h"
#include "bundles/Vehicles/Vehicles.h"
#include "korvo.utils/InsertionOrderedMap.h"
#include "korvo.zan/SolveTypeWords.h"
#include "korvo.zan/mapping/AnnotationValues.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "zan/Constraint1DOF.h"
#include "zan/Constraint2DOF.h"

namespace KorvoZan {

namespace {

using Korvo::Core::Object;

template <typename T>
bool isA(const Object& object) {
    return dynamic_cast<const T*>(&object) != nullptr;
}

// A member that nothing in the simulation reads, on objects of a class;
// `applies` asks of the object's class alone, so that it is asked once per
// class (UnreadChecks).
struct UnreadMember {
    bool (*applies)(const Object&);
    const char* member;
    const char* name;  // as the warning names it
};

const UnreadMember kUnreadMembers[] = {
    {isA<Korvo::Physics::Charges::Material>, "breakableness", "Physics.Charges.Material.breakableness"},
    {isA<Korvo::Physics::Charges::ElasticMaterial>, "elasticity", "Physics.Charges.ElasticMaterial.elasticity"},
    {isA<Korvo::Physics::Charges::ElasticMaterial>, "damping", "Physics.Charges.ElasticMaterial.damping"},
    {isA<Korvo::Physics3D::Interactions::Mate>, "breakableness", "Physics3D.Interactions.Mate.breakableness"},
    {isA<Korvo::Physics::Interactions::Friction::DefaultViscous>, "viscosity",
     "Physics.Interactions.Friction.DefaultViscous.viscosity"},
    {isA<Korvo::Physics::Interactions::Deformation::ElastoPlasticDeformation>, "elastic_limit",
     "Physics.Interactions.Deformation.ElastoPlasticDeformation.elastic_limit"},
    {isA<Korvo::DriveTrain::EmpiricalTorqueConverter>, "oil_density",
     "DriveTrain.EmpiricalTorqueConverter.oil_density"},
    {isA<Korvo::DriveTrain::EmpiricalTorqueConverter>, "diameter", "DriveTrain.EmpiricalTorqueConverter.diameter"},
    {isA<Korvo::DriveTrain::EmpiricalTorqueConverter>, "lock_up_time",
     "DriveTrain.EmpiricalTorqueConverter.lock_up_time"},
    {isA<Korvo::DriveTrain::Signals::TorqueConverterLockUpStateInput>, "lock_up",
     "DriveTrain.Signals.TorqueConverterLockUpStateInput.lock_up"},
    // The power line reads a 1-D body's inertia only: it starts at rest.
    {isA<Korvo::Physics1D::Bodies::Body>, "kinematics", "Physics1D.Bodies.Body.kinematics"},
    // Every drive-train unit and 1-D motor is mapped enabled; an engine's
    // torque comes from its curve, not from an effort range.
    {isA<Korvo::DriveTrain::Gear>, "enabled", "DriveTrain.Gear.enabled"},
    {isA<Korvo::DriveTrain::Differential>, "enabled", "DriveTrain.Differential.enabled"},
    {isA<Korvo::DriveTrain::EmpiricalTorqueConverter>, "enabled", "DriveTrain.EmpiricalTorqueConverter.enabled"},
    {isA<Korvo::DriveTrain::CombustionEngine>, "enabled", "DriveTrain.CombustionEngine.enabled"},
    {isA<Korvo::DriveTrain::CombustionEngine>, "min_effort", "DriveTrain.CombustionEngine.min_effort"},
    {isA<Korvo::DriveTrain::CombustionEngine>, "max_effort", "DriveTrain.CombustionEngine.max_effort"},
    {isA<Korvo::Physics1D::Interactions::RotationalVelocityMotor>, "enabled",
     "Physics1D.Interactions.RotationalVelocityMotor.enabled"},
    // A cup's lip is its lip radius; a six-degree-of-freedom cup hangs on
    // its joints, whose own stiffness and damping act, at its connectors.
    {isA<Korvo::Robotics::EndEffectors::SuctionCup>, "mounting_radius",
     "Robotics.EndEffectors.SuctionCup.mounting_radius"},
    {isA<Korvo::Robotics::EndEffectors::SixDofSuctionCup>, "holder_relative_position",
     "Robotics.EndEffectors.SixDofSuctionCup.holder_relative_position"},
    {isA<Korvo::Robotics::EndEffectors::SixDofSuctionCup>, "collapsed_elasto_dynamics",
     "Robotics.EndEffectors.SixDofSuctionCup.collapsed_elasto_dynamics"},
    {isA<Korvo::Robotics::EndEffectors::SixDofSuctionCup>, "resting_elasto_dynamics",
     "Robotics.EndEffectors.SixDofSuctionCup.resting_elasto_dynamics"},
};

// A "zan_" annotation that the mapping hands on to an engine property that
// nothing in a step reads; `sets` asks whether the object's annotations
// ask for anything.
struct UnreadAnnotation {
    bool (*applies)(const Object&);
    const char* annotation;
    bool (*sets)(const Object&, const char* annotation);
};

bool annotated(const Object& object, const char* annotation) {
    return !object.findAnnotations(annotation).empty();
}

// DIRECT, which a friction model without the annotation has (and which the
// scene export writes for every one), asks for nothing; a word the mapping
// does not know is warned of where it is read.
bool asksForAnotherFrictionSolveType(const Object& object, const char* annotation) {
    auto word = Internal::singleStringAnnotation(object, annotation);
    return word && *word != "DIRECT" && Internal::solveTypeOfWord(Internal::kFrictionSolveTypeWords, *word);
}

bool annotatedTrue(const Object& object, const char* annotation) {
    return Internal::singleTrueAnnotation(object, annotation);
}

// Every contact is solved with its island, whatever its friction model's
// solve type, and a cone bounds a slipping contact's friction by the cone
// itself, however it is asked to project. A track's nodes are never merged
// nor stabilised; only its hinges' compliance, relaxation time and range
// act.
const UnreadAnnotation kUnreadAnnotations[] = {
    {isA<Korvo::Physics::Interactions::Friction::DefaultDryFriction>, "zan_friction_solve_type",
     asksForAnotherFrictionSolveType},
    {isA<Korvo::Physics::Interactions::Friction::DefaultDryFriction>, "zan_approximate_cone_friction", annotatedTrue},
    {isA<Korvo::Vehicles::Tracks::System>, "zan_track_node_wheel_overlap", annotated},
    {isA<Korvo::Vehicles::Tracks::System>, "zan_track_on_initialize_merge_nodes_to_wheels", annotated},
    {isA<Korvo::Vehicles::Tracks::System>, "zan_track_on_initialize_transform_nodes_to_wheels", annotated},
    {isA<Korvo::Vehicles::Tracks::System>, "zan_track_stabilizing_friction_parameter", annotated},
    {isA<Korvo::Vehicles::Tracks::System>, "zan_track_min_stabilizing_normal_force", annotated},
    {isA<Korvo::Vehicles::Tracks::System>, "zan_track_node_wheel_merge_threshold", annotated},
    {isA<Korvo::Vehicles::Tracks::System>, "zan_track_node_wheel_split_threshold", annotated},
    {isA<Korvo::Vehicles::Tracks::System>, "zan_track_num_nodes_in_average_direction", annotated},
    {isA<Korvo::Vehicles::Tracks::System>, "zan_set_enable_merge", annotated},
    {isA<Korvo::Vehicles::Tracks::System>, "zan_set_enable_lock_to_reach_merge_condition", annotated},
    {isA<Korvo::Vehicles::Tracks::System>, "zan_set_contact_reduction", annotated},
    {isA<Korvo::Vehicles::Tracks::System>, "zan_set_lock_to_reach_merge_condition_compliance", annotated},
    {isA<Korvo::Vehicles::Tracks::System>, "zan_set_lock_to_reach_merge_condition_relaxation_time", annotated},
    {isA<Korvo::Vehicles::Tracks::System>, "zan_set_num_nodes_per_merge_segment", annotated},
};

// What the checks ask of an object, judged once per class: the unread
// members and annotations of its class, and whether it is a rigid body.
// Most objects are of a class that none applies to, and cost one lookup.
class UnreadChecks {
public:
    struct OfClass {
        std::vector<const UnreadMember*> members;
        // Judged for the first object of the class that carries annotations
        // at all: most carry none.
        std::optional<std::vector<const UnreadAnnotation*>> annotations;
        bool rigidBody = false;
    };

    // A class is known by its type_info's address: a class with two of them
    // is judged twice, alike. The entry stands until the next class is met.
    OfClass& of(const Object& object) {
        const std::type_info* type = &typeid(object);
        if (OfClass* known = classes.lookup(type)) return *known;
        classes.insertAbsent(type, judge(object));
        return *classes.lookup(type);
    }

    static const std::vector<const UnreadAnnotation*>& annotationsOf(OfClass& ofClass, const Object& object) {
        if (!ofClass.annotations) {
            ClassTests tests{object};
            ofClass.annotations.emplace();
            for (const UnreadAnnotation& unread : kUnreadAnnotations) {
                if (tests.applies(unread.applies)) ofClass.annotations->push_back(&unread);
            }
        }
        return *ofClass.annotations;
    }

private:
    static OfClass judge(const Object& object) {
        ClassTests tests{object};
        OfClass judged;
        for (const UnreadMember& unread : kUnreadMembers) {
            if (tests.applies(unread.applies)) judged.members.push_back(&unread);
        }
        judged.rigidBody = isA<Korvo::Physics3D::Bodies::RigidBody>(object);
        return judged;
    }

    // The answers of the class tests for one object, by test. The tables ask
    // of few classes many times over (a track system fourteen times): each
    // test is asked once, a failed cast walking the object's whole chain of
    // bases. Each table asks at most one test per entry: room for as many,
    // on the stack, makes no allocation per class.
    struct ClassTests {
        static constexpr std::size_t kMostTests = std::max(std::size(kUnreadMembers), std::size(kUnreadAnnotations));
        const Object& object;
        std::array<std::pair<bool (*)(const Object&), bool>, kMostTests> answers{};
        std::size_t asked = 0;

        bool applies(bool (*test)(const Object&)) {
            for (std::size_t i = 0; i < asked; ++i) {
                if (answers[i].first == test) return answers[i].second;
            }
            answers[asked] = {test, test(object)};
            return answers[asked++].second;
        }
    };

    Korvo::Internal::InsertionOrderedMap<const std::type_info*, OfClass> classes;
};

// Whether the object of a listed field has no holder but the object it was
// listed from: the list holds a share of its own, so such an object counts
// two shares at most. It is reached through that one field alone, once, and
// needs no entry among those seen; most objects of a tree are held so.
bool heldOnlyHere(const std::shared_ptr<Object>& listed) {
    return listed.use_count() <= 2;
}

// Calls visit(object) on every object reachable from the root through
// single-object members, each once, in a depth-first order that is the same
// in every run. Each is visited as the walk reaches it, while its block is
// in the cache: a large tree's objects are scattered, and a second sweep over
// a list of them would miss the cache at every one again.
template <typename Visit>
void forEachObjectBelow(const Object& root, Visit visit) {
    // Open-addressed: a tree of many objects makes no allocation per object.
    Korvo::Internal::InsertionOrderedMap<const Object*, bool> seen;
    seen.insert(&root, true);
    std::vector<const Object*> pending{&root};
    std::vector<std::shared_ptr<Object>> fields;
    while (!pending.empty()) {
        const Object* object = pending.back();
        pending.pop_back();
        visit(*object);
        fields.clear();
        object->extractObjectFieldsTo(fields);
        for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
            if (*field && (heldOnlyHere(*field) || seen.insert(field->get(), true))) pending.push_back(field->get());
        }
    }
}

bool isZero(const zan::Vec3& v) {
    return v[0] == 0 && v[1] == 0 && v[2] == 0;
}

// The nearest system above the object whose own placement turns it.
const Korvo::Physics3D::System* rotatedSystemAbove(const Object& object) {
    for (auto owner = object.getOwner(); owner; owner = owner->getOwner()) {
        auto system = std::dynamic_pointer_cast<Korvo::Physics3D::System>(owner);
        auto transform = system ? system->local_transform() : nullptr;
        if (!transform) continue;
        const zan::Quat q = KorvoToZanMapper::mapQuat(transform->rotation());
        if (std::hypot(q[0], q[1], q[2]) > 1e-12 * std::abs(q[3])) return system.get();
    }
    return nullptr;
}

// True when the joint's coordinate is not the initial value: the snapping
// did not place its bodies by it.
bool missesRotation(double angle, double initial) {
    return std::abs(std::remainder(angle - initial, 2 * M_PI)) > 1e-9;
}

bool missesPosition(double position, double initial) {
    return std::abs(position - initial) > 1e-9 * std::max(1.0, std::abs(initial));
}

}  // namespace

void KorvoToZanMapper::warnOfUnreadMembers(const Korvo::Core::Object& root) {
    std::set<std::string> warned;
    const auto warn = [&](const std::string& name, const Object& object, const char* why) {
        if (warned.insert(name).second) {
            SPDLOG_WARN("The simulation does not use {}, which {} sets{}", name, object.getName(), why);
        }
    };
    UnreadChecks checks;
    forEachObjectBelow(root, [&](const Object& reached) {
        const Object* object = &reached;
        UnreadChecks::OfClass& ofClass = checks.of(*object);
        for (const UnreadMember* unread : ofClass.members) {
            if (setsInModelText(*object, unread->member)) warn(unread->name, *object, "");
        }
        if (!object->getAnnotations().empty()) {
            for (const UnreadAnnotation* unread : UnreadChecks::annotationsOf(ofClass, *object)) {
                if (unread->sets(*object, unread->annotation)) warn(unread->annotation, *object, "");
            }
        }
        if (!ofClass.rigidBody) return;
        const auto* body = static_cast<const Korvo::Physics3D::Bodies::RigidBody*>(object);
        auto kinematics = body->kinematics();
        const Korvo::Physics3D::System* rotated = kinematics ? rotatedSystemAbove(*body) : nullptr;
        if (!rotated) return;
        for (const auto& [member, velocity] : {std::pair("linear_velocity", kinematics->linear_velocity()),
                                               std::pair("angular_velocity", kinematics->angular_velocity())}) {
            const std::string name = std::string("Physics3D.Bodies.Kinematics.") + member;
            if (!isZero(mapVec3(velocity, 1.0)) && warned.insert(name).second) {
                SPDLOG_WARN("The simulation does not turn {} of {} by the rotation of {}: a body's initial "
                            "velocities are turned by its own rotation only",
                            name, body->getName(), rotated->getName());
            }
        }
    });
    // Snapping places the bodies of a joint by its initial values; where the
    // model places them itself they are not applied.
    const char* placed = ": its joint's bodies are placed by the model";
    for (const auto& [mate, joint] : mate_to_constraint_1dof) {
        if (!joint) continue;
        if (auto hinge = std::dynamic_pointer_cast<Korvo::Physics3D::Interactions::Hinge>(mate)) {
            if (!hinge->isDefault("initial_angle") && missesRotation(joint->getAngle(), hinge->initial_angle())) {
                warn("Physics3D.Interactions.Hinge.initial_angle", *hinge, placed);
            }
        }
        if (auto prismatic = std::dynamic_pointer_cast<Korvo::Physics3D::Interactions::Prismatic>(mate)) {
            if (!prismatic->isDefault("initial_position") &&
                missesPosition(joint->getAngle(), prismatic->initial_position())) {
                warn("Physics3D.Interactions.Prismatic.initial_position", *prismatic, placed);
            }
        }
    }
    for (const auto& [mate, joint] : mate_to_constraint_2dof) {
        auto cylindrical = std::dynamic_pointer_cast<Korvo::Physics3D::Interactions::Cylindrical>(mate);
        if (!joint || !cylindrical) continue;
        if (!cylindrical->isDefault("initial_position") &&
            missesPosition(joint->getAngle(zan::Constraint2DOF::FIRST), cylindrical->initial_position())) {
            warn("Physics3D.Interactions.Cylindrical.initial_position", *cylindrical, placed);
        }
        if (!cylindrical->isDefault("initial_angle") &&
            missesRotation(joint->getAngle(zan::Constraint2DOF::SECOND), cylindrical->initial_angle())) {
            warn("Physics3D.Interactions.Cylindrical.initial_angle", *cylindrical, placed);
        }
    }
}

}  // namespace KorvoZan
