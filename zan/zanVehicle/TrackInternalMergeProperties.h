/*
 * Stores plain values behind setters and getters, in an object shared by counted references. Apart
 * from the contact reduction, which is checked against its enum, the setters keep whatever they
 * are given and tell no track about it. A change is therefore seen only by code that calls the
 * getter afterwards.
 */
#pragma once
// How a track would merge runs of its nodes into one body; kept for
// readers, the nodes are never merged.

#include "zan/DynamicsSystem.h"
#include "zan/Math.h"
#include "zan/Referenced.h"
#include "zan/ref_ptr.h"

#include <cstdint>

namespace zanVehicle {

class TrackInternalMergeProperties : public zan::Referenced {
public:
    // The numbers matter: the setter takes a plain int and uses NONE and AGGRESSIVE as the ends of
    // the accepted range, so a new level must lie between them or move an end.
    enum ContactReduction { NONE = 0, MINIMAL = 1, MODERATE = 2, AGGRESSIVE = 3 };

    TrackInternalMergeProperties();

    void setEnableMerge(bool enable) { enableMerge_ = enable; }
    bool getEnableMerge() const { return enableMerge_; }
    // 0 to 3 (none, minimal, moderate, aggressive); another value is
    // refused and logged.
    bool setContactReduction(int reduction);
    int getContactReduction() const { return contactReduction_; }
    void setEnableLockToReachMergeCondition(bool enable) { enableLock_ = enable; }
    bool getEnableLockToReachMergeCondition() const { return enableLock_; }
    void setLockToReachMergeConditionCompliance(zan::Real compliance) { lockCompliance_ = compliance; }
    zan::Real getLockToReachMergeConditionCompliance() const { return lockCompliance_; }
    void setLockToReachMergeConditionDamping(zan::Real relaxationTime) { lockDamping_ = relaxationTime; }
    zan::Real getLockToReachMergeConditionDamping() const { return lockDamping_; }
    void setNumNodesPerMergeSegment(std::uint64_t count) { nodesPerSegment_ = count; }
    std::uint64_t getNumNodesPerMergeSegment() const { return nodesPerSegment_; }

protected:
    // Protected, so that outside code can neither delete an instance directly nor put one on the
    // stack.
    ~TrackInternalMergeProperties() override;

private:
    bool enableMerge_ = false;
    int contactReduction_ = MINIMAL;
    bool enableLock_ = false;
    zan::Real lockCompliance_ = zan::DynamicsSystem::DEFAULT_COMPLIANCE;
    zan::Real lockDamping_ = zan::DynamicsSystem::DEFAULT_RELAXATION_TIME;
    std::uint64_t nodesPerSegment_ = 3;
};

using TrackInternalMergePropertiesRef = zan::ref_ptr<TrackInternalMergeProperties>;

} // namespace zanVehicle
