/*
 * Copies the base's bulk material once, at construction, keeping no link to the base.
 */
#include "zan/Material.h"

namespace zan {

Material::Material(const Name& name, const Material* base) : Object(name) {
    if (base) bulk_ = *base->getBulkMaterial();
}

Material::~Material() = default;

} // namespace zan
