#pragma once
// The materials of a simulation and the contact material of each pair of
// them, in the order they were added. Two materials without a contact
// material of their own meet through the default contact material, but for
// their stiffness: that of their bulk materials in series.

#include "zan/ContactMaterial.h"
#include "zan/Material.h"
#include "zan/Referenced.h"
#include "zan/Vector.h"

#include <map>
#include <utility>

namespace zanSDK {

class MaterialManager : public zan::Referenced {
public:
    MaterialManager();

    // False when the material is there already.
    bool add(zan::Material* material);
    bool remove(zan::Material* material);
    // The first material of that name, or null.
    zan::Material* getMaterial(const zan::Name& name) const;
    const zan::Vector<zan::MaterialRef>& getMaterialVector() const { return materials_; }

    // Replaces a contact material already held for the same pair.
    bool add(zan::ContactMaterial* contactMaterial);
    bool remove(zan::ContactMaterial* contactMaterial);
    // The pair's contact material in either order, or null.
    zan::ContactMaterial* getContactMaterial(const zan::Material* a, const zan::Material* b) const;
    zan::ContactMaterial* getOrCreateContactMaterial(const zan::Material* a, const zan::Material* b);
    const zan::Vector<zan::ContactMaterialRef>& getContactMaterialVector() const { return contactMaterials_; }

    // What a geometry without a material of its own is made of.
    zan::Material* getDefaultMaterial() const { return defaultMaterial_.get(); }
    // What acts between materials that have no contact material.
    zan::ContactMaterial* getDefaultContactMaterial() const { return defaultContactMaterial_.get(); }
    // The contact material in effect between two materials; null stands for
    // the default material.
    const zan::ContactMaterial* getEffectiveContactMaterial(const zan::Material* a, const zan::Material* b) const;
    // The stiffness of contacts between two materials (null for the default
    // material): their contact material's Young's modulus; without one, the
    // two bulk moduli in series, 1/E = 1/E1 + 1/E2, but the default contact
    // material's own between two geometries of the default material.
    zan::Real getEffectiveYoungsModulus(const zan::Material* a, const zan::Material* b) const;

protected:
    ~MaterialManager() override;

private:
    using Key = std::pair<const zan::Material*, const zan::Material*>;
    static Key key(const zan::Material* a, const zan::Material* b);

    zan::Vector<zan::MaterialRef> materials_;
    zan::Vector<zan::ContactMaterialRef> contactMaterials_;
    std::map<Key, zan::ContactMaterial*> pairs_;
    zan::MaterialRef defaultMaterial_;
    zan::ContactMaterialRef defaultContactMaterial_;
};

} // namespace zanSDK
