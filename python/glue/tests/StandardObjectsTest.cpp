// The objects a script makes by a standard type's key.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "python/glue/StandardObjects.h"

using KorvoGlue::StandardObjects;

TEST(StandardObjects, AKeyWithDotsOrScopesMakesAnObjectOfThatType) {
    for (const std::string key : {"Physics.Signals.RealInputSignal", "Physics::Signals::RealInputSignal"}) {
        const auto made = StandardObjects::create(key);
        ASSERT_TRUE(made) << key;
        // The last entry of the type list is the object's own class, spelled with the Korvo::
        // prefix that the key leaves out.
        EXPECT_EQ(made->getTypeList().back(), "Korvo::Physics::Signals::RealInputSignal") << key;
    }
    // Both temporaries live until the statement ends, so the second object cannot reuse the first
    // one's address.
    EXPECT_NE(StandardObjects::create("Physics3D.Bodies.RigidBody"), StandardObjects::create("Physics3D.Bodies.RigidBody"))
        << "a new object for every call";
}

TEST(StandardObjects, AKeyThatNamesNoTypeIsRefusedByName) {
    for (const std::string key : {"Physics.Signals.NoSuchSignal", "", "Physics..Signals", "Physics.Signals."}) {
        try {
            StandardObjects::create(key);
            FAIL() << "'" << key << "' names no type";
        } catch (const std::runtime_error& error) {
            // The message repeats the key as it was given, dots included; for the empty key it
            // ends in a space.
            EXPECT_EQ(std::string(error.what()), "No standard model type " + key);
        }
    }
}
