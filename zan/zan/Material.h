#pragma once
// A named material. Geometries carry one; a pair of materials meets through
// the contact material the material manager holds for the pair.

#include "zan/BulkMaterial.h"
#include "zan/Object.h"
#include "zan/ref_ptr.h"

namespace zan {

class Material : public Object {
public:
    // With a base material, starts from a copy of its properties.
    explicit Material(const Name& name = Name(), const Material* base = nullptr);

    BulkMaterial* getBulkMaterial() { return &bulk_; }
    const BulkMaterial* getBulkMaterial() const { return &bulk_; }

protected:
    ~Material() override;

private:
    BulkMaterial bulk_;
};

using MaterialRef = ref_ptr<Material>;

} // namespace zan
