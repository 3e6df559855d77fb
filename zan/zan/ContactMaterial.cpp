/*
 * Stores how a pair of materials behaves in contact. Friction and tangential restitution each sit
 * in a two-element array, primary direction first, and share one helper for writing and one for
 * reading.
 */
#include "zan/ContactMaterial.h"

#include <spdlog/spdlog.h>

namespace zan {

ContactMaterial::ContactMaterial(const Material* material1, const Material* material2)
    : material1_(material1), material2_(material2) {}

ContactMaterial::~ContactMaterial() = default;

// A refused modulus leaves the previous one in force, and the false return tells the caller so.
bool ContactMaterial::setYoungsModulus(Real modulus) {
    if (!isModulus(modulus)) {
        SPDLOG_ERROR("Young's modulus {} of contact material {} is not a positive number and is refused", modulus,
                     getName().str());
        return false;
    }
    youngsModulus_ = modulus;
    return true;
}

// Each test rules out only the opposite direction, so BOTH_PRIMARY_AND_SECONDARY passes both. From
// {0.5, 0.5}, writing 0.3 to SECONDARY_DIRECTION gives {0.5, 0.3}; writing it to both gives {0.3,
// 0.3}.
void ContactMaterial::setPerDirection(Real (&values)[2], Real value, FrictionDirection direction) {
    if (direction != SECONDARY_DIRECTION) values[0] = value;
    if (direction != PRIMARY_DIRECTION) values[1] = value;
}

Real ContactMaterial::getPerDirection(const Real (&values)[2], FrictionDirection direction) {
    return direction == SECONDARY_DIRECTION ? values[1] : values[0];
}

void ContactMaterial::setFrictionCoefficient(Real coefficient, FrictionDirection direction) {
    setPerDirection(friction_, coefficient, direction);
}

Real ContactMaterial::getFrictionCoefficient(FrictionDirection direction) const {
    return getPerDirection(friction_, direction);
}

void ContactMaterial::setTangentialRestitution(Real restitution, FrictionDirection direction) {
    setPerDirection(tangentialRestitution_, restitution, direction);
}

Real ContactMaterial::getTangentialRestitution(FrictionDirection direction) const {
    return getPerDirection(tangentialRestitution_, direction);
}

} // namespace zan
