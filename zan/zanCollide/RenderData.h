#pragma once
// What a viewer draws for a shape: a triangle list and a colour. The engine
// only stores it.

#include "zan/Referenced.h"
#include "zan/Vec3.h"
#include "zan/ref_ptr.h"

namespace zanCollide {

class RenderData : public zan::Referenced {
public:
    RenderData();

    void setVertexArray(const zan::Vec3Vector& vertices) { vertices_ = vertices; }
    const zan::Vec3Vector& getVertexArray() const { return vertices_; }
    void setNormalArray(const zan::Vec3Vector& normals) { normals_ = normals; }
    const zan::Vec3Vector& getNormalArray() const { return normals_; }
    void setIndexArray(const zan::UInt32Vector& indices) { indices_ = indices; }
    const zan::UInt32Vector& getIndexArray() const { return indices_; }
    // Red, green and blue in [0, 1].
    void setColor(const zan::Vec3& color) { color_ = color; }
    const zan::Vec3& getColor() const { return color_; }

protected:
    ~RenderData() override;

private:
    zan::Vec3Vector vertices_;
    zan::Vec3Vector normals_;
    zan::UInt32Vector indices_;
    zan::Vec3 color_{0.8, 0.8, 0.8};
};

using RenderDataRef = zan::ref_ptr<RenderData>;

} // namespace zanCollide
