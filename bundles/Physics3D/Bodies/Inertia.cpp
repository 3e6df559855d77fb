// The mass properties of a body, and the symmetric tensor a model builds
// from a diagonal and three off-diagonal values.

#include "bundles/Physics3D/Physics3D.h"

namespace Korvo::Physics3D::Bodies {

// The values are taken as given: no sign or definiteness check. Without a
// diagonal there is no tensor.
std::shared_ptr<Math::Matrix3x3> Inertia::symmetric_tensor(std::shared_ptr<Math::Vec3> diagonal, double xy,
                                                           double xz, double yz) {
    if (!diagonal) {
        return nullptr;
    }
    return Math::Matrix3x3::fromRowMajor(diagonal->x(), xy, xz, xy, diagonal->y(), yz, xz, yz, diagonal->z());
}

}  // namespace Korvo::Physics3D::Bodies
