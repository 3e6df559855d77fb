#include "zan/BulkMaterial.h"

#include <spdlog/spdlog.h>

namespace zan {

// A refused value leaves the earlier modulus in place; the return value tells the caller which
// happened.
bool BulkMaterial::setYoungsModulus(Real modulus) {
    if (!isModulus(modulus)) {
        SPDLOG_ERROR("Young's modulus {} of a material is not a positive number and is refused", modulus);
        return false;
    }
    youngsModulus_ = modulus;
    return true;
}

} // namespace zan
