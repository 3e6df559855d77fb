#pragma once
// A tool that digs in terrain: a rigid body with the top edge and cutting
// edge of its blade (in the body's coordinates) and the direction it cuts
// in. The terrains a shovel is added to keep it, and it digs them where
// its cutting edge passes through their soil.

#include "zan/Line.h"
#include "zan/Object.h"
#include "zan/Vec3.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"

namespace zan {
class RigidBody;
}

namespace zanTerrain {

class Shovel : public zan::Object {
public:
    // `base` is a shovel this one is made after; it may be null.
    Shovel(zan::RigidBody* body, const zan::Line& topEdge, const zan::Line& cuttingEdge,
           const zan::Vec3& cuttingDirection, Shovel* base = nullptr);

    zan::RigidBody* getRigidBody() const;
    void setTopEdge(const zan::Line& edge) { topEdge_ = edge; }
    const zan::Line& getTopEdge() const { return topEdge_; }
    void setCuttingEdge(const zan::Line& edge) { cuttingEdge_ = edge; }
    const zan::Line& getCuttingEdge() const { return cuttingEdge_; }
    void setCuttingDirection(const zan::Vec3& direction) { cuttingDirection_ = direction; }
    const zan::Vec3& getCuttingDirection() const { return cuttingDirection_; }
    Shovel* getBase() const { return base_.get(); }

protected:
    ~Shovel() override;

private:
    zan::ref_ptr<zan::RigidBody> body_;
    zan::Line topEdge_;
    zan::Line cuttingEdge_;
    zan::Vec3 cuttingDirection_;
    zan::observer_ptr<Shovel> base_;
};

using ShovelRef = zan::ref_ptr<Shovel>;

} // namespace zanTerrain
