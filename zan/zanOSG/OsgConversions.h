#pragma once
// Engine values as OpenSceneGraph values. Both keep vectors as rows and the
// translation in a matrix's fourth row, so matrices copy element by element.

#include <osg/Matrixd>
#include <osg/Vec3d>
#include <osg/Vec4>

#include "zan/AffineMatrix4x4.h"
#include "zan/Vec3.h"

namespace zanOSG::Internal {

inline osg::Matrixd toOsg(const zan::AffineMatrix4x4& m) {
    return osg::Matrixd(m(0, 0), m(0, 1), m(0, 2), m(0, 3), m(1, 0), m(1, 1), m(1, 2), m(1, 3), m(2, 0), m(2, 1),
                        m(2, 2), m(2, 3), m(3, 0), m(3, 1), m(3, 2), m(3, 3));
}

inline osg::Vec3d toOsg(const zan::Vec3& v) {
    return osg::Vec3d(v[0], v[1], v[2]);
}

inline osg::Vec4 toOsgColor(const zan::Vec3& rgb) {
    return osg::Vec4(float(rgb[0]), float(rgb[1]), float(rgb[2]), 1.0f);
}

} // namespace zanOSG::Internal
