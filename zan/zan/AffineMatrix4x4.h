#pragma once
// 4x4 affine transform stored by rows, for row vectors: p' = p * M. The
// rotation (or any linear part) is the upper 3x3 block and the translation
// the fourth row, so A * B applies A first, then B.

#include "zan/Matrix3x3.h"
#include "zan/Quat.h"
#include "zan/Vec3.h"

#include <cstddef>

namespace zan {

template <typename T>
class AffineMatrix4x4T {
public:
    using value_type = T;

    AffineMatrix4x4T() { makeIdentity(); }
    AffineMatrix4x4T(const QuatT<T>& rotation, const Vec3T<T>& translation) {
        makeIdentity();
        setRotate(rotation);
        setTranslate(translation);
    }
    AffineMatrix4x4T(const Matrix3x3T<T>& linear, const Vec3T<T>& translation) {
        makeIdentity();
        set3x3(linear);
        setTranslate(translation);
    }
    static AffineMatrix4x4T identity() { return AffineMatrix4x4T(); }
    static AffineMatrix4x4T translate(const Vec3T<T>& t) { return AffineMatrix4x4T(QuatT<T>(), t); }
    static AffineMatrix4x4T rotate(const QuatT<T>& q) { return AffineMatrix4x4T(q, Vec3T<T>()); }

    T& operator()(std::size_t r, std::size_t c) { return m_[r][c]; }
    const T& operator()(std::size_t r, std::size_t c) const { return m_[r][c]; }
    // The sixteen elements, row by row; the translation is elements 12 to 14.
    T* ptr() { return &m_[0][0]; }
    const T* ptr() const { return &m_[0][0]; }

    bool operator==(const AffineMatrix4x4T& o) const {
        for (std::size_t i = 0; i < 16; ++i)
            if (ptr()[i] != o.ptr()[i]) return false;
        return true;
    }
    bool operator!=(const AffineMatrix4x4T& o) const { return !(*this == o); }
    bool isFinite() const {
        for (std::size_t i = 0; i < 16; ++i)
            if (!zan::isFinite(ptr()[i])) return false;
        return true;
    }

    // Row by row without a test per element, as every default-made matrix
    // pays it (each body's pose read back from ODE in every step).
    void makeIdentity() {
        for (auto& row : m_) row[0] = row[1] = row[2] = row[3] = T(0);
        m_[0][0] = m_[1][1] = m_[2][2] = m_[3][3] = T(1);
    }

    void setRotate(const QuatT<T>& q) { set3x3(Matrix3x3T<T>(q)); }
    QuatT<T> getRotate() const { return get3x3().getRotate(); }
    // Reads the rotation into q.
    void get(QuatT<T>& q) const { q = getRotate(); }
    void setTranslate(const Vec3T<T>& t) { m_[3][0] = t[0]; m_[3][1] = t[1]; m_[3][2] = t[2]; }
    Vec3T<T> getTranslate() const { return {m_[3][0], m_[3][1], m_[3][2]}; }

    void set3x3(const Matrix3x3T<T>& l) {
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c) m_[r][c] = l(r, c);
    }
    Matrix3x3T<T> get3x3() const {
        return {m_[0][0], m_[0][1], m_[0][2], m_[1][0], m_[1][1], m_[1][2], m_[2][0], m_[2][1], m_[2][2]};
    }

    // This transform first, then `b`: linear part A*B, translation tA*B + tB.
    AffineMatrix4x4T operator*(const AffineMatrix4x4T& b) const {
        AffineMatrix4x4T p;
        for (std::size_t r = 0; r < 4; ++r)
            for (std::size_t c = 0; c < 4; ++c)
                p.m_[r][c] = m_[r][0] * b.m_[0][c] + m_[r][1] * b.m_[1][c] + m_[r][2] * b.m_[2][c] +
                             m_[r][3] * b.m_[3][c];
        return p;
    }

    AffineMatrix4x4T inverse() const {
        Matrix3x3T<T> li = get3x3().inverse();
        Vec3T<T> t = -(getTranslate() * li);
        return AffineMatrix4x4T(li, t);
    }

    Vec3T<T> transformPoint(const Vec3T<T>& p) const { return p * get3x3() + getTranslate(); }
    Vec3T<T> transformVector(const Vec3T<T>& v) const { return v * get3x3(); }

private:
    T m_[4][4];
};

template <typename T>
Vec3T<T> operator*(const Vec3T<T>& p, const AffineMatrix4x4T<T>& m) {
    return m.transformPoint(p);
}

// The engine's general 4x4 name for the same matrix.
template <typename T>
using Matrix4x4T = AffineMatrix4x4T<T>;

using AffineMatrix4x4 = AffineMatrix4x4T<Real>;
using Matrix4x4 = AffineMatrix4x4T<Real>;

} // namespace zan
