#pragma once
// The collision groups one geometry belongs to, by number and by name, in
// the order they were added.

#include "zan/Math.h"
#include "zan/Name.h"
#include "zan/Referenced.h"
#include "zan/Vector.h"
#include "zan/ref_ptr.h"

namespace zan::Physics {

class CollisionGroupSet : public zan::Referenced {
public:
    CollisionGroupSet();

    // False when the group is there already.
    bool add(UInt32 id);
    bool add(const Name& name);
    bool remove(UInt32 id);
    bool remove(const Name& name);
    bool hasGroup(UInt32 id) const;
    bool hasGroup(const Name& name) const;
    const Vector<UInt32>& getIds() const { return ids_; }
    const Vector<Name>& getNames() const { return names_; }
    bool empty() const { return ids_.empty() && names_.empty(); }

protected:
    ~CollisionGroupSet() override;

private:
    Vector<UInt32> ids_;
    Vector<Name> names_;
};

using CollisionGroupSetPtr = ref_ptr<CollisionGroupSet>;

} // namespace zan::Physics
