#pragma once
// How two materials behave where they touch: stiffness (Young's modulus) and
// damping (a relaxation time in seconds), friction per direction with its
// model, restitution, adhesion. The material manager holds one per pair.

#include "zan/FrictionModel.h"
#include "zan/Material.h"
#include "zan/Object.h"
#include "zan/ref_ptr.h"

namespace zan {

class ContactMaterial : public Object {
public:
    enum FrictionDirection { PRIMARY_DIRECTION = 0, SECONDARY_DIRECTION = 1, BOTH_PRIMARY_AND_SECONDARY = 2 };

    ContactMaterial(const Material* material1, const Material* material2);

    const Material* getMaterial1() const { return material1_.get(); }
    const Material* getMaterial2() const { return material2_.get(); }

    // A modulus that is not a positive number is refused and logged.
    bool setYoungsModulus(Real modulus);
    Real getYoungsModulus() const { return youngsModulus_; }
    void setDamping(Real relaxationTime) { damping_ = relaxationTime; }
    Real getDamping() const { return damping_; }
    void setUseContactAreaApproach(bool use) { useContactArea_ = use; }
    bool getUseContactAreaApproach() const { return useContactArea_; }

    // Both directions by default; reading "both" gives the primary value.
    void setFrictionCoefficient(Real coefficient, FrictionDirection direction = BOTH_PRIMARY_AND_SECONDARY);
    Real getFrictionCoefficient(FrictionDirection direction = PRIMARY_DIRECTION) const;
    void setFrictionModel(FrictionModel* model) { frictionModel_ = model; }
    FrictionModel* getFrictionModel() const { return frictionModel_.get(); }

    void setRestitution(Real restitution) { restitution_ = restitution; }
    Real getRestitution() const { return restitution_; }
    void setTangentialRestitution(Real restitution, FrictionDirection direction = BOTH_PRIMARY_AND_SECONDARY);
    Real getTangentialRestitution(FrictionDirection direction = PRIMARY_DIRECTION) const;

    // Adhesive force and the overlap over which it acts.
    void setAdhesion(Real force, Real overlap) {
        adhesionForce_ = force;
        adhesiveOverlap_ = overlap;
    }
    Real getAdhesion() const { return adhesionForce_; }
    Real getAdhesiveOverlap() const { return adhesiveOverlap_; }

protected:
    ~ContactMaterial() override;

private:
    static void setPerDirection(Real (&values)[2], Real value, FrictionDirection direction);
    static Real getPerDirection(const Real (&values)[2], FrictionDirection direction);

    ref_ptr<const Material> material1_;
    ref_ptr<const Material> material2_;
    Real youngsModulus_ = 4e8;
    Real damping_ = 2.0 / 60.0;
    bool useContactArea_ = false;
    Real friction_[2] = {0.5, 0.5};
    FrictionModelRef frictionModel_;
    Real restitution_ = 0;
    Real tangentialRestitution_[2] = {0, 0};
    Real adhesionForce_ = 0;
    Real adhesiveOverlap_ = 0;
};

using ContactMaterialRef = ref_ptr<ContactMaterial>;

} // namespace zan
