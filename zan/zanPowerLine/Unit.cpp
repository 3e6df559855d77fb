/*
 * Implements the parts of a power-line unit that need its connectors: it checks the inertia, hands
 * joining over to a connector, and keeps duplicate-free lists of connectors and row sources. The
 * force hooks at the end default to no force and no reaction.
 */
#include "zanPowerLine/Unit.h"

#include "zanPowerLine/Connector.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace zanPowerLine {

Unit::Unit() = default;

Unit::~Unit() = default;

bool Unit::setInertia(zan::Real inertia) {
    // Written as a negated comparison so that NaN, which fails the comparison, is refused too;
    // infinity passes it and is caught by the second test.
    if (!(inertia > 0) || !zan::isFinite(inertia)) {
        SPDLOG_ERROR("Inertia {} of power-line unit {} is not a positive number and is refused", inertia,
                     getName().str());
        return false;
    }
    inertia_ = inertia;
    return true;
}

bool Unit::connect(Connector* connector) {
    if (!connector) {
        SPDLOG_ERROR("Power-line unit {} cannot be connected to a null connector", getName().str());
        return false;
    }
    return connector->connect(this);
}

bool Unit::connect(Unit* other) {
    if (!other || other == this) {
        SPDLOG_ERROR("Power-line unit {} can only be connected to another unit", getName().str());
        return false;
    }
    // The local reference keeps the new connector alive while it takes the two units.
    ConnectorRef joint = new Connector();
    return joint->connect(INPUT, OUTPUT, this) && joint->connect(OUTPUT, INPUT, other);
}

void Unit::addConnector(Connector* connector) {
    if (std::find(connectors_.begin(), connectors_.end(), connector) == connectors_.end())
        connectors_.push_back(connector);
}

void Unit::addRowSource(zan::Internal::PowerLineRowSource* source) {
    if (source && std::find(rowSources_.begin(), rowSources_.end(), source) == rowSources_.end())
        rowSources_.push_back(source);
}

void Unit::removeRowSource(zan::Internal::PowerLineRowSource* source) {
    rowSources_.erase(std::remove(rowSources_.begin(), rowSources_.end(), source), rowSources_.end());
}

zan::Real Unit::computeOwnForce(zan::Real) {
    return 0;
}

void Unit::ownForceApplied(zan::Real) {}

} // namespace zanPowerLine
