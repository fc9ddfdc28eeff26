/*
 * Edits and measures mesh data, raising the revision whenever Clear or RecalculateNormals changes
 * it; code that writes the public vectors directly must call Touch itself.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <limits>

namespace engine {

void Mesh::Clear() {
    vertices.clear();
    uv.clear();
    triangles.clear();
    colors.clear();
    normals.clear();
    tangents.clear();
    ++revision_;
}

void Mesh::RecalculateNormals() {
    // Flat meshes in the plane: every normal faces the camera.
    normals.assign(vertices.size(), Vec3{0, 0, -1});
    ++revision_;
}

Rect Mesh::Bounds2D() const {
    // Without this, the inverted starting limits below would come back as the bounds.
    if (vertices.empty()) return {};
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Vec3& v : vertices) {
        x0 = std::min(x0, v.x);
        y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::shared_ptr<Mesh> Mesh::Quad(Rect r) {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{r.xMin(), r.yMin(), 0},
                   {r.xMin(), r.yMax(), 0},
                   {r.xMax(), r.yMax(), 0},
                   {r.xMax(), r.yMin(), 0}};
    m->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Corners run bottom-left, top-left, top-right, bottom-right; both triangles share the
    // diagonal 0-2 and have the same winding.
    m->triangles = {0, 1, 2, 0, 2, 3};
    m->RecalculateNormals();
    m->tangents.assign(4, Vec4{1, 0, 0, -1});
    return m;
}

}  // namespace engine
