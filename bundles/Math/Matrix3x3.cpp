// 3x3 matrices acting on column vectors; eRC is row R, column C.

#include <array>
#include <functional>

#include "bundles/Math/Math.h"
#include "bundles/Math/SquareMatrix.h"

namespace Korvo::Math {

namespace {

using Elements3 = Internal::SquareElements<3>;

// Flattens row by row: element eRC lands at index 3 * R + C, so e12 is at 5. fromElements reads
// the same order, and the two must change together.
Elements3 elementsOf(const Matrix3x3& m) {
    return {m.e00(), m.e01(), m.e02(), m.e10(), m.e11(), m.e12(), m.e20(), m.e21(), m.e22()};
}

std::shared_ptr<Matrix3x3> fromElements(const Elements3& e) {
    return Matrix3x3::fromRowMajor(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]);
}

}  // namespace

// The other factories and the operators that yield a matrix all end here, so this is the one place
// where the fields are filled. The arguments run along the rows.
std::shared_ptr<Matrix3x3> Matrix3x3::fromRowMajor(double e00, double e01, double e02, double e10, double e11,
                                                   double e12, double e20, double e21, double e22) {
    auto m = std::make_shared<Matrix3x3>();
    m->e00_ = e00;
    m->e01_ = e01;
    m->e02_ = e02;
    m->e10_ = e10;
    m->e11_ = e11;
    m->e12_ = e12;
    m->e20_ = e20;
    m->e21_ = e21;
    m->e22_ = e22;
    return m;
}

// A row shorter than three values gives no matrix; further values are ignored.
std::shared_ptr<Matrix3x3> Matrix3x3::fromRows(std::vector<double> row0, std::vector<double> row1,
                                               std::vector<double> row2) {
    if (row0.size() < 3 || row1.size() < 3 || row2.size() < 3) {
        return nullptr;
    }
    return fromRowMajor(row0[0], row0[1], row0[2], row1[0], row1[1], row1[2], row2[0], row2[1], row2[2]);
}

// Takes the values column by column and hands them on transposed: columns {1, 2, 3}, {4, 5, 6},
// {7, 8, 9} give the first row 1, 4, 7. As in fromRows, a column with fewer than three values
// yields a null pointer, which the operators below must not be given, and extra values are
// dropped.
std::shared_ptr<Matrix3x3> Matrix3x3::fromColumns(std::vector<double> col0, std::vector<double> col1,
                                                  std::vector<double> col2) {
    if (col0.size() < 3 || col1.size() < 3 || col2.size() < 3) {
        return nullptr;
    }
    return fromRowMajor(col0[0], col1[0], col2[0], col0[1], col1[1], col2[1], col0[2], col1[2], col2[2]);
}

// Scales each axis on its own: diag(2, 3, 4) times the vector (1, 1, 1) is (2, 3, 4).
std::shared_ptr<Matrix3x3> Matrix3x3::diag(double a, double b, double c) {
    return fromRowMajor(a, 0.0, 0.0, 0.0, b, 0.0, 0.0, 0.0, c);
}

}  // namespace Korvo::Math

using Korvo::Math::Matrix3x3;
using Korvo::Math::Vec3;

// Both operands must be non-null, as they are dereferenced unchecked; the sum is a new matrix and
// the operands stay as they were.
std::shared_ptr<Matrix3x3> operator+(const std::shared_ptr<Matrix3x3>& a, const std::shared_ptr<Matrix3x3>& b) {
    return Korvo::Math::fromElements(
        Korvo::Math::Internal::elementwise<3>(Korvo::Math::elementsOf(*a), Korvo::Math::elementsOf(*b), std::plus<>()));
}

std::shared_ptr<Matrix3x3> operator-(const std::shared_ptr<Matrix3x3>& a, const std::shared_ptr<Matrix3x3>& b) {
    return Korvo::Math::fromElements(
        Korvo::Math::Internal::elementwise<3>(Korvo::Math::elementsOf(*a), Korvo::Math::elementsOf(*b), std::minus<>()));
}

// The matrix product does not commute, so a has to remain the left factor when the arguments are
// passed on.
std::shared_ptr<Matrix3x3> operator*(const std::shared_ptr<Matrix3x3>& a, const std::shared_ptr<Matrix3x3>& b) {
    return Korvo::Math::fromElements(
        Korvo::Math::Internal::product<3>(Korvo::Math::elementsOf(*a), Korvo::Math::elementsOf(*b)));
}

// Each component is one row of m dotted with v, written out directly without the detour through an
// element array. With v = (1, 0, 0) the result is therefore the first column of m.
std::shared_ptr<Vec3> operator*(const std::shared_ptr<Matrix3x3>& m, const std::shared_ptr<Vec3>& v) {
    return Vec3::fromXYZ(m->e00() * v->x() + m->e01() * v->y() + m->e02() * v->z(),
                         m->e10() * v->x() + m->e11() * v->y() + m->e12() * v->z(),
                         m->e20() * v->x() + m->e21() * v->y() + m->e22() * v->z());
}
