// Reference counting and observers.

#include "zan/Object.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"

#include <gtest/gtest.h>

namespace {

// Reports its own deletion through a counter that belongs to the test, which must therefore
// outlive the object. The protected destructor leaves deletion to the reference count.
class Counted : public zan::Object {
public:
    explicit Counted(int& deletions) : deletions_(deletions) {}

protected:
    ~Counted() override { ++deletions_; }

private:
    int& deletions_;
};

TEST(References, LastReferenceDeletesAndObserversReadNullAfterwards) {
    int deletions = 0;
    zan::observer_ptr<Counted> watch;
    {
        zan::ref_ptr<Counted> first = new Counted(deletions);
        watch = first.get();
        zan::ref_ptr<Counted> second = first;
        EXPECT_EQ(first->getReferenceCount(), 2);
        // The second reference still holds the object, so letting go of the first must neither
        // delete it nor clear the observer.
        first = nullptr;
        EXPECT_EQ(deletions, 0);
        EXPECT_TRUE(watch.valid());
        EXPECT_EQ(watch.lock(), second);
    }
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(watch.valid());
    EXPECT_EQ(watch.lock(), nullptr);
}

TEST(References, ObserverGoneBeforeTheObjectDetachesCleanly) {
    int deletions = 0;
    zan::ref_ptr<Counted> object = new Counted(deletions);
    { zan::observer_ptr<Counted> brief(object.get()); }
    // The observer is already destroyed, so deleting the object must not try to notify it.
    object = nullptr;
    EXPECT_EQ(deletions, 1);
}

} // namespace
