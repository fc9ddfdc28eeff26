/*
 * Builds meshes as three parallel lists: vertices in local units, a texture coordinate for each
 * vertex, and triangle indices into both. Both Create overloads start from FromSprite's quad, and
 * the one with texture coordinates replaces it once its lists pass the checks. Without a sprite
 * the quad is empty.
 */
#include "engine/render/SpriteMesh.h"

#include "engine/core/Log.h"

namespace engine {

Vec2 SpriteMesh::LocalToUv(Vec2 local) const {
    if (!sprite_) return {};
    const Rect bounds = sprite_->LocalBounds();
    const Rect uv = sprite_->UvRect();
    // The position as a fraction of the bounds: x = 0.5 in bounds from -1 to 1 gives 0.75. Points
    // outside the bounds go past 0 to 1 and aren't clamped; a flat side gives 0 instead of a
    // division by zero.
    const float fx = bounds.width != 0 ? (local.x - bounds.x) / bounds.width : 0;
    const float fy = bounds.height != 0 ? (local.y - bounds.y) / bounds.height : 0;
    return {uv.x + fx * uv.width, uv.y + fy * uv.height};
}

void SpriteMesh::MakeQuad() {
    vertices_.clear();
    uv_.clear();
    if (!sprite_) {
        triangles_.clear();
        return;
    }
    const Rect b = sprite_->LocalBounds();
    const Rect uv = sprite_->UvRect();
    vertices_ = {
        {b.xMin(), b.yMin()}, {b.xMin(), b.yMax()}, {b.xMax(), b.yMax()}, {b.xMax(), b.yMin()}};
    uv_ = {{uv.xMin(), uv.yMin()},
           {uv.xMin(), uv.yMax()},
           {uv.xMax(), uv.yMax()},
           {uv.xMax(), uv.yMin()}};
    // Two triangles sharing the diagonal from bottom-left (0) to top-right (2).
    triangles_ = {0, 1, 2, 0, 2, 3};
}

std::shared_ptr<SpriteMesh> SpriteMesh::FromSprite(SpritePtr sprite) {
    auto m = std::make_shared<SpriteMesh>();
    m->sprite_ = std::move(sprite);
    if (m->sprite_) m->name = m->sprite_->name;
    m->MakeQuad();
    return m;
}

std::shared_ptr<SpriteMesh> SpriteMesh::Create(SpritePtr sprite, std::vector<Vec2> vertices,
                                               std::vector<int> triangles) {
    // This mesh serves just for LocalToUv; the other overload builds the one returned.
    auto m = FromSprite(std::move(sprite));
    std::vector<Vec2> uv;
    uv.reserve(vertices.size());
    for (Vec2 v : vertices) uv.push_back(m->LocalToUv(v));
    return Create(m->sprite_, std::move(vertices), std::move(uv), std::move(triangles));
}

std::shared_ptr<SpriteMesh> SpriteMesh::Create(SpritePtr sprite, std::vector<Vec2> vertices,
                                               std::vector<Vec2> uv, std::vector<int> triangles) {
    auto m = FromSprite(std::move(sprite));
    bool fits = vertices.size() == uv.size() && !triangles.empty() && triangles.size() % 3 == 0;
    // With 4 vertices the indices 0 to 3 pass; Draw code can then index the lists without
    // checking.
    for (int i : triangles)
        if (i < 0 || static_cast<std::size_t>(i) >= vertices.size()) fits = false;
    if (!fits) {
        Log::Error("SpriteMesh " + m->name +
                   ": vertex, uv and triangle lists don't fit together; using the sprite's quad");
        return m;
    }
    m->vertices_ = std::move(vertices);
    m->uv_ = std::move(uv);
    m->triangles_ = std::move(triangles);
    return m;
}

}  // namespace engine
