// Natives, operators and the constructor hook of the generator's golden test bundle.

#include "bundles/Gamma/Gamma.h"

namespace Korvo::Gamma {

void Tile::constructFields() { count_ = 1; }

std::shared_ptr<Tile> Tile::scaled(double factor) const {
    auto made = make(width_ * factor, label_);
    made->count_ = count_;
    return made;
}

}  // namespace Korvo::Gamma

using Korvo::Gamma::Tile;

std::shared_ptr<Tile> operator*(const std::shared_ptr<Tile>& tile, double factor) { return tile->scaled(factor); }

std::shared_ptr<Tile> operator-(const std::shared_ptr<Tile>& tile) { return tile->scaled(-1.0); }
