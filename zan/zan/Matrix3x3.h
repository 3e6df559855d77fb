/*
 * Holds a 3x3 matrix by value and converts between it and a quaternion. Since vectors are rows,
 * each formula here is the transpose of the usual column-vector one, and a product applies its
 * left factor first. setRotate and getRotate undo each other up to rounding and the sign of the
 * quaternion.
 */
#pragma once
// 3x3 matrix stored by rows. Vectors are rows: v * M. A rotation matrix
// carries the turned unit axes in its rows.

#include "zan/Quat.h"
#include "zan/Vec3.h"

#include <cmath>
#include <cstddef>

namespace zan {

template <typename T>
class Matrix3x3T {
public:
    using value_type = T;

    Matrix3x3T() { makeIdentity(); }
    Matrix3x3T(T a00, T a01, T a02, T a10, T a11, T a12, T a20, T a21, T a22)
        : m_{{a00, a01, a02}, {a10, a11, a12}, {a20, a21, a22}} {}
    explicit Matrix3x3T(const QuatT<T>& q) { setRotate(q); }

    // Neither this nor at checks its indices; both must be 0 to 2.
    T& operator()(std::size_t r, std::size_t c) { return m_[r][c]; }
    const T& operator()(std::size_t r, std::size_t c) const { return m_[r][c]; }
    T& at(std::size_t r, std::size_t c) { return m_[r][c]; }
    const T& at(std::size_t r, std::size_t c) const { return m_[r][c]; }
    Vec3T<T> row(std::size_t r) const { return {m_[r][0], m_[r][1], m_[r][2]}; }

    // Compares exactly, without tolerance, so a matrix holding NaN is not even equal to itself.
    bool operator==(const Matrix3x3T& o) const {
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c)
                if (m_[r][c] != o.m_[r][c]) return false;
        return true;
    }
    bool operator!=(const Matrix3x3T& o) const { return !(*this == o); }

    void makeIdentity() {
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c) m_[r][c] = r == c ? T(1) : T(0);
    }
    static Matrix3x3T identity() { return Matrix3x3T(); }

    // The rotation of q; q need not be unit length.
    void setRotate(const QuatT<T>& rotation) {
        QuatT<T> q = rotation;
        // A zero quaternion is left as zero by normalize, and the formulas below then give the
        // identity.
        q.normalize();
        T x = q[0], y = q[1], z = q[2], w = q[3];
        // A quarter turn about z has z = w = 0.7071, so row 0 becomes (0, 1, 0): the x axis turned
        // onto y.
        m_[0][0] = 1 - 2 * (y * y + z * z);
        m_[0][1] = 2 * (x * y + z * w);
        m_[0][2] = 2 * (x * z - y * w);
        m_[1][0] = 2 * (x * y - z * w);
        m_[1][1] = 1 - 2 * (x * x + z * z);
        m_[1][2] = 2 * (y * z + x * w);
        m_[2][0] = 2 * (x * z + y * w);
        m_[2][1] = 2 * (y * z - x * w);
        m_[2][2] = 1 - 2 * (x * x + y * y);
    }

    // The quaternion of the rotation part; the matrix must be orthonormal.
    QuatT<T> getRotate() const {
        // Work on the transpose, the column-vector form.
        auto R = [this](std::size_t r, std::size_t c) { return m_[c][r]; };
        // For a rotation the trace is 4w² - 1, so a positive trace means |w| > 1/2 and s = 4|w| is
        // a sound divisor. Otherwise the largest diagonal entry tells which of x, y and z is
        // largest, and that one gives s, which keeps the division away from zero.
        T trace = R(0, 0) + R(1, 1) + R(2, 2);
        QuatT<T> q;
        if (trace > 0) {
            T s = std::sqrt(trace + 1) * 2;
            q.set((R(2, 1) - R(1, 2)) / s, (R(0, 2) - R(2, 0)) / s, (R(1, 0) - R(0, 1)) / s, s / 4);
        } else if (R(0, 0) > R(1, 1) && R(0, 0) > R(2, 2)) {
            // A half turn about x has the diagonal (1, -1, -1) and trace -1, so it comes here: s =
            // 4 and the result is (1, 0, 0, 0).
            T s = std::sqrt(1 + R(0, 0) - R(1, 1) - R(2, 2)) * 2;
            q.set(s / 4, (R(0, 1) + R(1, 0)) / s, (R(0, 2) + R(2, 0)) / s, (R(2, 1) - R(1, 2)) / s);
        } else if (R(1, 1) > R(2, 2)) {
            T s = std::sqrt(1 + R(1, 1) - R(0, 0) - R(2, 2)) * 2;
            q.set((R(0, 1) + R(1, 0)) / s, s / 4, (R(1, 2) + R(2, 1)) / s, (R(0, 2) - R(2, 0)) / s);
        } else {
            T s = std::sqrt(1 + R(2, 2) - R(0, 0) - R(1, 1)) * 2;
            q.set((R(0, 2) + R(2, 0)) / s, (R(1, 2) + R(2, 1)) / s, s / 4, (R(1, 0) - R(0, 1)) / s);
        }
        // q and -q are the same rotation; choosing w >= 0 gives one answer for each rotation,
        // except for half turns, where w is 0.
        if (q[3] < 0) q.set(-q[0], -q[1], -q[2], -q[3]);
        return q;
    }

    Matrix3x3T operator*(const Matrix3x3T& b) const {
        // Starts as the identity, but the loops overwrite each entry. Writing to a separate matrix
        // keeps m * m correct.
        Matrix3x3T p;
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c)
                p.m_[r][c] = m_[r][0] * b.m_[0][c] + m_[r][1] * b.m_[1][c] + m_[r][2] * b.m_[2][c];
        return p;
    }
    Matrix3x3T operator*(T s) const {
        Matrix3x3T p = *this;
        for (auto& row : p.m_)
            for (T& e : row) e *= s;
        return p;
    }
    Matrix3x3T operator+(const Matrix3x3T& b) const {
        Matrix3x3T p = *this;
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c) p.m_[r][c] += b.m_[r][c];
        return p;
    }

    // For a rotation matrix this is also the inverse, and much cheaper than inverse().
    Matrix3x3T transpose() const {
        return {m_[0][0], m_[1][0], m_[2][0], m_[0][1], m_[1][1], m_[2][1], m_[0][2], m_[1][2], m_[2][2]};
    }
    T determinant() const {
        return m_[0][0] * (m_[1][1] * m_[2][2] - m_[1][2] * m_[2][1]) -
               m_[0][1] * (m_[1][0] * m_[2][2] - m_[1][2] * m_[2][0]) +
               m_[0][2] * (m_[1][0] * m_[2][1] - m_[1][1] * m_[2][0]);
    }
    // The inverse; a singular matrix gives a matrix of infinities or NaN.
    Matrix3x3T inverse() const {
        T d = determinant();
        // The transposed cofactors, which divided by the determinant give the inverse. For the
        // diagonal (2, 4, 5) the determinant is 40 and the first entry 20, giving 20 / 40 = 0.5.
        Matrix3x3T i(m_[1][1] * m_[2][2] - m_[1][2] * m_[2][1], m_[0][2] * m_[2][1] - m_[0][1] * m_[2][2],
                     m_[0][1] * m_[1][2] - m_[0][2] * m_[1][1], m_[1][2] * m_[2][0] - m_[1][0] * m_[2][2],
                     m_[0][0] * m_[2][2] - m_[0][2] * m_[2][0], m_[0][2] * m_[1][0] - m_[0][0] * m_[1][2],
                     m_[1][0] * m_[2][1] - m_[1][1] * m_[2][0], m_[0][1] * m_[2][0] - m_[0][0] * m_[2][1],
                     m_[0][0] * m_[1][1] - m_[0][1] * m_[1][0]);
        return i * (T(1) / d);
    }

private:
    // First index row, second column.
    T m_[3][3];
};

// Row vector times matrix.
template <typename T>
Vec3T<T> operator*(const Vec3T<T>& v, const Matrix3x3T<T>& m) {
    // Each component is the dot product of v with one column of m.
    return {v[0] * m(0, 0) + v[1] * m(1, 0) + v[2] * m(2, 0), v[0] * m(0, 1) + v[1] * m(1, 1) + v[2] * m(2, 1),
            v[0] * m(0, 2) + v[1] * m(1, 2) + v[2] * m(2, 2)};
}

using Matrix3x3 = Matrix3x3T<Real>;

} // namespace zan
