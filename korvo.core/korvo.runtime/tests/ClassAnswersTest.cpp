#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "korvo.runtime/ClassAnswers.h"
#include "korvo.runtime/Object.h"

using Korvo::Core::ClassAnswers;
using Korvo::Core::Object;

namespace {

// A small class tree: a body kind with a subclass, and an unrelated kind.
class Body : public Object {};
class RigidBody : public Body {};
class Connector : public Object {};

enum class Asked { Object, Body, RigidBody, Connector };

bool answer(ClassAnswers& answers, const Object& object, Asked asked) {
    switch (asked) {
        case Asked::Object: return answers.isA<Object>(object);
        case Asked::Body: return answers.isA<Body>(object);
        case Asked::RigidBody: return answers.isA<RigidBody>(object);
        case Asked::Connector: return answers.isA<Connector>(object);
    }
    return false;
}

bool castFinds(const Object& object, Asked asked) {
    switch (asked) {
        case Asked::Object: return true;
        case Asked::Body: return dynamic_cast<const Body*>(&object) != nullptr;
        case Asked::RigidBody: return dynamic_cast<const RigidBody*>(&object) != nullptr;
        case Asked::Connector: return dynamic_cast<const Connector*>(&object) != nullptr;
    }
    return false;
}

// Every class asked of every class of object, in an order where an answer
// kept for the wrong class, or for the class asked alone, shows: a base
// asked of a subclass object first, then the subclass asked of a base
// object, each asked twice.
TEST(ClassAnswers, AnswerAsADynamicCastDoesForEveryClassAskedOfEveryClassOfObject) {
    const std::vector<std::shared_ptr<Object>> objects = {std::make_shared<RigidBody>(), std::make_shared<Body>(),
                                                          std::make_shared<Connector>(), std::make_shared<Object>(),
                                                          std::make_shared<RigidBody>()};
    const Asked kinds[] = {Asked::Body, Asked::RigidBody, Asked::Connector, Asked::Object};
    ClassAnswers answers;
    for (int round = 0; round < 2; ++round) {
        for (const Asked asked : kinds) {
            for (std::size_t i = 0; i < objects.size(); ++i) {
                SCOPED_TRACE("object " + std::to_string(i) + ", class " + std::to_string(static_cast<int>(asked)) +
                             ", round " + std::to_string(round));
                EXPECT_EQ(answer(answers, *objects[i], asked), castFinds(*objects[i], asked));
            }
        }
    }
}

TEST(ClassAnswers, GiveTheObjectAsTheClassOrNothing) {
    ClassAnswers answers;
    const std::shared_ptr<Object> rigid = std::make_shared<RigidBody>();
    const std::shared_ptr<Object> connector = std::make_shared<Connector>();

    const std::shared_ptr<Body> body = answers.as<Body>(rigid);
    EXPECT_EQ(body, std::dynamic_pointer_cast<Body>(rigid));
    // It shares the object's ownership, as the cast does.
    EXPECT_FALSE(body.owner_before(rigid) || rigid.owner_before(body));
    EXPECT_EQ(answers.as<Body>(connector), nullptr);
    EXPECT_EQ(answers.as<Body>(std::shared_ptr<Object>()), nullptr);

    EXPECT_EQ(answers.as<RigidBody>(rigid.get()), dynamic_cast<RigidBody*>(rigid.get()));
    EXPECT_EQ(answers.as<RigidBody>(connector.get()), nullptr);
    EXPECT_EQ(answers.as<RigidBody>(static_cast<Object*>(nullptr)), nullptr);
}

}  // namespace
