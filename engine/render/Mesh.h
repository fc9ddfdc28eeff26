#pragma once
// Triangle mesh in local space with texture coordinates (and optional colours, normals,
// tangents). Shared between filters, colliders and sprite-mesh instances.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Vec4&) const = default;
};

class Mesh {
public:
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec2> uv;
    std::vector<int> triangles;
    std::vector<Color> colors;  // empty: white
    std::vector<Vec3> normals;
    std::vector<Vec4> tangents;

    void Clear();
    void RecalculateNormals();
    Rect Bounds2D() const;
    // Bumped on every change made through the operations above or by Touch().
    std::uint64_t Revision() const { return revision_; }
    void Touch() { ++revision_; }
    // A quad from (x, y) with size (w, h), uv 0..1.
    static std::shared_ptr<Mesh> Quad(Rect rect);

private:
    std::uint64_t revision_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
