#pragma once
// Which mates the snapping solver must look at again. A look at a mate reads
// the frames along its connectors (their constraints, DOFs and poses) and
// either closes the mate or leaves it as it was, with the same marks; so a
// mate whose frames did not change since its last look would give the same
// answer again and is skipped. Each look records the frames it read; a change
// to a frame sends its readers back to the list. Passes take the listed mates
// in solve order, so the solver makes the same moves in the same order as if
// it looked at every open mate in every pass, in time that grows with the
// changes rather than with mates times passes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Korvo::Physics3D::Snap {

class SnapFrame;
struct SnapMate;

class SnapWorklist {
public:
    // The mates in solve order (their `order` is their place), each at the
    // depth of its common ancestor; every one is listed for a first look.
    SnapWorklist(std::vector<std::shared_ptr<SnapMate>> mates, const std::vector<int>& depths);

    // The first listed mate at `from` or after in solve order whose depth is
    // at least `depth`, taken off the list; null when there is none.
    std::shared_ptr<SnapMate> takeNext(std::size_t from, int depth);

    // Brackets one look at a mate: the frames read in between are its inputs.
    void beginLook(SnapMate& mate);
    void endLook();
    void read(const SnapFrame* frame);
    // The frame's constraint, DOFs, pose or connectors changed: every open
    // mate that read it is listed again.
    void changed(const SnapFrame* frame);

    // Keeps the index of the mates whose last look left a DOF or a frame to
    // force; a closed mate leaves both.
    void noteMarks(const SnapMate& mate);
    // The first mate in solve order whose last look left a DOF (or a frame)
    // to force; null when none did.
    std::shared_ptr<SnapMate> firstWithPendingDOF() const;
    std::shared_ptr<SnapMate> firstWithPendingFrame() const;

private:
    struct Reader {
        SnapMate* mate;
        std::uint64_t look;
    };
    struct MateState {
        int depth = 0;
        std::uint64_t look = 0;  // the serial of its latest look
        bool listed = false;
    };

    void list(std::size_t order);
    std::shared_ptr<SnapMate> first(const std::set<std::size_t>& orders) const;

    std::vector<std::shared_ptr<SnapMate>> mates;
    std::vector<MateState> states;
    // Listed mates by depth, each set in solve order.
    std::map<int, std::set<std::size_t>> listedByDepth;
    std::unordered_map<const SnapFrame*, std::vector<Reader>> readers;
    std::set<std::size_t> pendingDOF;
    std::set<std::size_t> pendingFrame;
    SnapMate* looking = nullptr;
    std::uint64_t lookSerial = 0;
};

}  // namespace Korvo::Physics3D::Snap
