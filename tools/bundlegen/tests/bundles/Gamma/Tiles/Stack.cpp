// Natives and the initialisation hook of the generator's golden test bundle.

#include "bundles/Gamma/Gamma.h"

namespace Korvo::Gamma::Tiles {

// Gives the tile the number of tiles in the stack as its count.
void Stack::number(std::shared_ptr<Tile> tile) const {
    tile->setDynamic("count", Korvo::Core::Any(static_cast<long>(tiles_.size())));
}

std::shared_ptr<Stack> Stack::of(std::vector<std::shared_ptr<Tile>> tiles, std::shared_ptr<Tile> top) {
    auto made = std::make_shared<Stack>();
    made->tiles_ = std::move(tiles);
    made->top_ = std::move(top);
    return made;
}

// A stack without a top shows its last tile on top.
void Stack::onInit() {
    if (!top_ && !tiles_.empty()) {
        top_ = tiles_.back();
    }
}

}  // namespace Korvo::Gamma::Tiles
