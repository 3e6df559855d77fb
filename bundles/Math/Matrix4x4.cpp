// 4x4 matrices acting on column vectors; a rigid pose keeps its rotation in
// the upper-left block and its translation in column 3.

#include <array>
#include <functional>
#include <cmath>

#include "bundles/Math/Math.h"
#include "bundles/Math/PoseElements.h"
#include "bundles/Math/SquareMatrix.h"

namespace Korvo::Math {

namespace {

using Elements4 = Internal::SquareElements<4>;

// Lists the getters row by row, so element (r, c) lands at index r * 4 + c: e12 is at 6, and the
// translation column is at 3, 7 and 11. The shared sum, product and rotation helpers index by this
// layout, so the order here must match fromElements.
Elements4 elementsOf(const Matrix4x4& m) {
    return {m.e00(), m.e01(), m.e02(), m.e03(), m.e10(), m.e11(), m.e12(), m.e13(),
            m.e20(), m.e21(), m.e22(), m.e23(), m.e30(), m.e31(), m.e32(), m.e33()};
}

std::shared_ptr<Matrix4x4> fromElements(const Elements4& e) {
    return Matrix4x4::fromRowMajor(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12],
                                   e[13], e[14], e[15]);
}

// Has to run before any row or column is indexed, because operator[] on a vector does not check
// its bounds.
bool shorterThanFour(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c,
                     const std::vector<double>& d) {
    return a.size() < 4 || b.size() < 4 || c.size() < 4 || d.size() < 4;
}

}  // namespace

// The other factories and the operators here all end in this call. It takes the numbers as they
// come and does not check that they form a rigid pose.
std::shared_ptr<Matrix4x4> Matrix4x4::fromRowMajor(double e00, double e01, double e02, double e03, double e10,
                                                   double e11, double e12, double e13, double e20, double e21,
                                                   double e22, double e23, double e30, double e31, double e32,
                                                   double e33) {
    auto m = std::make_shared<Matrix4x4>();
    m->e00_ = e00;
    m->e01_ = e01;
    m->e02_ = e02;
    m->e03_ = e03;
    m->e10_ = e10;
    m->e11_ = e11;
    m->e12_ = e12;
    m->e13_ = e13;
    m->e20_ = e20;
    m->e21_ = e21;
    m->e22_ = e22;
    m->e23_ = e23;
    m->e30_ = e30;
    m->e31_ = e31;
    m->e32_ = e32;
    m->e33_ = e33;
    return m;
}

// A row shorter than four values gives no matrix; further values are ignored.
std::shared_ptr<Matrix4x4> Matrix4x4::fromRows(std::vector<double> r0, std::vector<double> r1, std::vector<double> r2,
                                               std::vector<double> r3) {
    if (shorterThanFour(r0, r1, r2, r3)) {
        return nullptr;
    }
    return fromRowMajor(r0[0], r0[1], r0[2], r0[3], r1[0], r1[1], r1[2], r1[3], r2[0], r2[1], r2[2], r2[3], r3[0],
                        r3[1], r3[2], r3[3]);
}

std::shared_ptr<Matrix4x4> Matrix4x4::fromColumns(std::vector<double> c0, std::vector<double> c1,
                                                  std::vector<double> c2, std::vector<double> c3) {
    if (shorterThanFour(c0, c1, c2, c3)) {
        return nullptr;
    }
    // Each group of four takes the same element from all four columns, which lays the columns out
    // as rows: the second argument, e01, is c1[0], while e10 is c0[1].
    return fromRowMajor(c0[0], c1[0], c2[0], c3[0], c0[1], c1[1], c2[1], c3[1], c0[2], c1[2], c2[2], c3[2], c0[3],
                        c1[3], c2[3], c3[3]);
}

// An empty position is the origin and an empty rotation the identity.
std::shared_ptr<Matrix4x4> Matrix4x4::fromVec3Quat(std::shared_ptr<Vec3> position, std::shared_ptr<Quat> rotation) {
    double px = position ? position->x() : 0.0;
    double py = position ? position->y() : 0.0;
    double pz = position ? position->z() : 0.0;
    // Without a rotation the block is written as plain ones and zeros, with no quaternion
    // arithmetic.
    if (!rotation) {
        return fromElements(Internal::translationElements(px, py, pz));
    }
    // The quaternion need not have unit length, since poseElements normalises it: (0, 0, 2, 0)
    // becomes (0, 0, 1, 0), and the block's diagonal is then -1, -1, 1, a half turn about z. A
    // quaternion of zero length gives the identity block.
    return fromElements(Internal::poseElements(px, py, pz, {rotation->x(), rotation->y(), rotation->z(), rotation->w()}));
}

// Swaps all sixteen elements, so a pose's translation ends up in the bottom row. The result is
// therefore not the inverse of a pose that has a translation.
std::shared_ptr<Matrix4x4> Matrix4x4::transpose() const {
    return fromRowMajor(e00_, e10_, e20_, e30_, e01_, e11_, e21_, e31_, e02_, e12_, e22_, e32_, e03_, e13_, e23_, e33_);
}

std::shared_ptr<Matrix4x4> Matrix4x4::copy() const { return fromElements(elementsOf(*this)); }

// Column 3 is returned as stored, without dividing by e33.
std::shared_ptr<Vec3> Matrix4x4::getAffineTranslation() const { return Vec3::fromXYZ(e03_, e13_, e23_); }

// The unit quaternion (w >= 0) of the upper-left block.
std::shared_ptr<Quat> Matrix4x4::getAffineRotation() const {
    // Expects the block to be a pure rotation, as no scale is removed first. For the diagonal -1,
    // -1, 1 the candidates for w, x, y and z are 0, 0, 0 and 4, so z is chosen, the factor is
    // sqrt(0.25 / 4) = 0.25 and the result is (0, 0, 1, 0).
    const auto q = Internal::affineRotation(elementsOf(*this));
    return Quat::fromXYZW(q[0], q[1], q[2], q[3]);
}

}  // namespace Korvo::Math

using Korvo::Math::Matrix4x4;

// Both operands must be non-empty, as they are dereferenced unchecked. The sum of two poses is not
// a pose: its last element is 2.
std::shared_ptr<Matrix4x4> operator+(const std::shared_ptr<Matrix4x4>& a, const std::shared_ptr<Matrix4x4>& b) {
    return Korvo::Math::fromElements(
        Korvo::Math::Internal::elementwise<4>(Korvo::Math::elementsOf(*a), Korvo::Math::elementsOf(*b), std::plus<>()));
}

std::shared_ptr<Matrix4x4> operator-(const std::shared_ptr<Matrix4x4>& a, const std::shared_ptr<Matrix4x4>& b) {
    return Korvo::Math::fromElements(
        Korvo::Math::Internal::elementwise<4>(Korvo::Math::elementsOf(*a), Korvo::Math::elementsOf(*b), std::minus<>()));
}

// The product applies b to a column vector first, then a, so swapping the operands generally
// changes the result.
std::shared_ptr<Matrix4x4> operator*(const std::shared_ptr<Matrix4x4>& a, const std::shared_ptr<Matrix4x4>& b) {
    return Korvo::Math::fromElements(
        Korvo::Math::Internal::product<4>(Korvo::Math::elementsOf(*a), Korvo::Math::elementsOf(*b)));
}
