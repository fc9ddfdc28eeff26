#pragma once
// A sprite with a mesh in the sprite's local units (origin at the pivot, world units before the
// object's transform). By default the mesh is the sprite's quad; a custom one can follow the
// drawing's outline. Texture coordinates are the texture's (v = 0 at the bottom row).

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteMesh {
public:
    // The sprite's own quad.
    static std::shared_ptr<SpriteMesh> FromSprite(SpritePtr sprite);
    // A custom mesh; texture coordinates are derived from the vertices' place on the sprite.
    static std::shared_ptr<SpriteMesh> Create(SpritePtr sprite, std::vector<Vec2> vertices,
                                              std::vector<int> triangles);
    // A custom mesh with its own texture coordinates. Lists that don't fit together (sizes,
    // indices out of range, a partial triangle) are logged and give the sprite's quad instead.
    static std::shared_ptr<SpriteMesh> Create(SpritePtr sprite, std::vector<Vec2> vertices,
                                              std::vector<Vec2> uv, std::vector<int> triangles);

    std::string name;
    const SpritePtr& GetSprite() const { return sprite_; }
    const std::vector<Vec2>& Vertices() const { return vertices_; }
    const std::vector<Vec2>& Uv() const { return uv_; }
    const std::vector<int>& Triangles() const { return triangles_; }
    // Texture coordinates of a point given in the sprite's local units.
    Vec2 LocalToUv(Vec2 local) const;

private:
    void MakeQuad();

    SpritePtr sprite_;
    std::vector<Vec2> vertices_;
    std::vector<Vec2> uv_;
    std::vector<int> triangles_;
};

using SpriteMeshPtr = std::shared_ptr<SpriteMesh>;

}  // namespace engine
