// The snapping solver's worklist: which mates a pass looks at, in which
// order, and which ones a change to a frame sends back for another look.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Physics3D/Snap/SnapDOF.h"
#include "bundles/Physics3D/Snap/SnapFrame.h"
#include "bundles/Physics3D/Snap/SnapMate.h"
#include "bundles/Physics3D/Snap/SnapWorklist.h"

namespace {

using Korvo::Physics3D::Snap::SnapDOF;
using Korvo::Physics3D::Snap::SnapFrame;
using Korvo::Physics3D::Snap::SnapMate;
using Korvo::Physics3D::Snap::SnapWorklist;

std::shared_ptr<SnapFrame> frame() {
    return std::make_shared<SnapFrame>(std::make_shared<Korvo::Physics3D::Transform>());
}

struct Fixture {
    std::vector<std::shared_ptr<SnapMate>> mates;
    std::unique_ptr<SnapWorklist> worklist;

    // One mate per depth given, in that solve order.
    explicit Fixture(const std::vector<int>& depths) {
        for (std::size_t i = 0; i < depths.size(); ++i) {
            mates.push_back(std::make_shared<SnapMate>());
            mates.back()->order = i;
        }
        worklist = std::make_unique<SnapWorklist>(mates, depths);
    }

    // The orders a pass at this depth takes, in the order it takes them.
    std::string pass(int depth) {
        std::string taken;
        std::size_t from = 0;
        while (auto mate = worklist->takeNext(from, depth)) {
            taken += std::to_string(mate->order);
            from = mate->order + 1;
        }
        return taken;
    }

    void look(std::size_t mate, const std::vector<std::shared_ptr<SnapFrame>>& reads) {
        worklist->beginLook(*mates[mate]);
        for (const auto& read : reads) {
            worklist->read(read.get());
        }
        worklist->endLook();
    }
};

TEST(SnapWorklist, APassTakesListedMatesInOrderDownToItsDepth) {
    Fixture f({1, 0, 2, 1});
    EXPECT_EQ(f.pass(1), "023");
    EXPECT_EQ(f.pass(1), "");
    EXPECT_EQ(f.pass(0), "1");
    EXPECT_EQ(f.pass(0), "");
}

TEST(SnapWorklist, AChangedFrameListsItsReadersAgainOnce) {
    Fixture f({0, 0, 0});
    auto first = frame();
    auto second = frame();
    EXPECT_EQ(f.pass(0), "012");
    f.look(0, {first});
    f.look(1, {second});
    f.look(2, {first, first, second});
    f.worklist->changed(first.get());
    EXPECT_EQ(f.pass(0), "02");
    // The record of a frame starts afresh after a change: nobody read it since.
    f.worklist->changed(first.get());
    EXPECT_EQ(f.pass(0), "");
    f.worklist->changed(second.get());
    EXPECT_EQ(f.pass(0), "12");
}

TEST(SnapWorklist, OnlyAMatesLatestLookCountsAndAClosedMateStaysOff) {
    Fixture f({0, 0});
    auto first = frame();
    auto second = frame();
    EXPECT_EQ(f.pass(0), "01");
    f.look(0, {first});
    f.look(0, {second});  // its latest look no longer read the first frame
    f.look(1, {first});
    f.mates[1]->satisfied = true;
    f.worklist->changed(first.get());
    EXPECT_EQ(f.pass(0), "");
    f.worklist->changed(second.get());
    EXPECT_EQ(f.pass(0), "0");
}

TEST(SnapWorklist, TheFirstMarkedMateInOrderIsForcedFirst) {
    Fixture f({0, 0, 0});
    EXPECT_EQ(f.worklist->firstWithPendingDOF(), nullptr);
    f.mates[2]->pending_dof = std::make_shared<SnapDOF>();
    f.mates[1]->pending_dof = std::make_shared<SnapDOF>();
    f.mates[0]->pending_frame = frame();
    for (const auto& mate : f.mates) {
        f.worklist->noteMarks(*mate);
    }
    EXPECT_EQ(f.worklist->firstWithPendingDOF(), f.mates[1]);
    EXPECT_EQ(f.worklist->firstWithPendingFrame(), f.mates[0]);
    f.mates[1]->satisfied = true;
    f.worklist->noteMarks(*f.mates[1]);
    EXPECT_EQ(f.worklist->firstWithPendingDOF(), f.mates[2]);
    f.mates[2]->pending_dof.reset();
    f.worklist->noteMarks(*f.mates[2]);
    EXPECT_EQ(f.worklist->firstWithPendingDOF(), nullptr);
}

}  // namespace
