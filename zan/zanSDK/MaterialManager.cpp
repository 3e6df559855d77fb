/*
 * Finds what acts between two materials. The map pairs_ answers by a key that ignores the order of
 * the two, while contactMaterials_ keeps the order of adding and owns the entries; both must
 * change together. The effective lookups put the default material in place of null and fall back
 * to defaults when the pair has no entry.
 */
#include "zanSDK/MaterialManager.h"

#include "zan/RefLists.h"

#include <algorithm>
#include <utility>

namespace zanSDK {

namespace {

// Two springs in series, exact where both are equal and free of overflow.
zan::Real inSeries(zan::Real a, zan::Real b) {
    // With the smaller value in a, the ratio a / b stays at most 1 for positive values and no
    // product can overflow: 3 and 6 give 3 / 1.5 = 2.
    if (a > b) std::swap(a, b);
    // The smaller being infinite means both are, and infinity over infinity would give NaN.
    if (a == zan::Infinity) return a;
    return a / (1 + a / b);
}

} // namespace

// The default material is declared, and so built, before the contact material that takes it.
MaterialManager::MaterialManager()
    : defaultMaterial_(new zan::Material("DefaultMaterial")),
      defaultContactMaterial_(new zan::ContactMaterial(defaultMaterial_.get(), defaultMaterial_.get())) {
    defaultContactMaterial_->setName("DefaultContactMaterial");
}

MaterialManager::~MaterialManager() = default;

MaterialManager::Key MaterialManager::key(const zan::Material* a, const zan::Material* b) {
    // std::less gives a total order even for unrelated pointers, so (a, b) and (b, a) become one
    // key.
    return std::less<const zan::Material*>()(b, a) ? Key(b, a) : Key(a, b);
}

bool MaterialManager::add(zan::Material* material) {
    return zan::Internal::append(materials_, material);
}

bool MaterialManager::remove(zan::Material* material) {
    return zan::Internal::erase(materials_, material);
}

zan::Material* MaterialManager::getMaterial(const zan::Name& name) const {
    return zan::Internal::firstNamed(materials_, name);
}

bool MaterialManager::add(zan::ContactMaterial* contactMaterial) {
    if (!contactMaterial) return false;
    Key k = key(contactMaterial->getMaterial1(), contactMaterial->getMaterial2());
    auto found = pairs_.find(k);
    if (found != pairs_.end()) {
        if (found->second == contactMaterial) return false;
        // Replaced in place, so the pair keeps its position in the order of adding.
        std::replace(contactMaterials_.begin(), contactMaterials_.end(), zan::ContactMaterialRef(found->second),
                     zan::ContactMaterialRef(contactMaterial));
    } else {
        contactMaterials_.push_back(contactMaterial);
    }
    pairs_[k] = contactMaterial;
    return true;
}

bool MaterialManager::remove(zan::ContactMaterial* contactMaterial) {
    if (!zan::Internal::erase(contactMaterials_, contactMaterial)) return false;
    pairs_.erase(key(contactMaterial->getMaterial1(), contactMaterial->getMaterial2()));
    return true;
}

zan::ContactMaterial* MaterialManager::getContactMaterial(const zan::Material* a, const zan::Material* b) const {
    auto found = pairs_.find(key(a, b));
    return found == pairs_.end() ? nullptr : found->second;
}

zan::ContactMaterial* MaterialManager::getOrCreateContactMaterial(const zan::Material* a, const zan::Material* b) {
    if (zan::ContactMaterial* existing = getContactMaterial(a, b)) return existing;
    zan::ContactMaterialRef created = new zan::ContactMaterial(a, b);
    add(created.get());
    // Still valid after created goes, as contactMaterials_ holds a reference.
    return created.get();
}

const zan::ContactMaterial* MaterialManager::getEffectiveContactMaterial(const zan::Material* a,
                                                                         const zan::Material* b) const {
    if (pairs_.empty()) return defaultContactMaterial_.get();
    // After this a contact material registered for the default material also serves callers that
    // pass null.
    if (!a) a = defaultMaterial_.get();
    if (!b) b = defaultMaterial_.get();
    const zan::ContactMaterial* found = getContactMaterial(a, b);
    return found ? found : defaultContactMaterial_.get();
}

zan::Real MaterialManager::getEffectiveYoungsModulus(const zan::Material* a, const zan::Material* b) const {
    if (!a) a = defaultMaterial_.get();
    if (!b) b = defaultMaterial_.get();
    if (const zan::ContactMaterial* own = pairs_.empty() ? nullptr : getContactMaterial(a, b))
        return own->getYoungsModulus();
    if (a == defaultMaterial_.get() && b == defaultMaterial_.get()) return defaultContactMaterial_->getYoungsModulus();
    return inSeries(a->getBulkMaterial()->getYoungsModulus(), b->getBulkMaterial()->getYoungsModulus());
}

} // namespace zanSDK
