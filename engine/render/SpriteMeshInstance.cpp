/*
 * Copies the mesh into the draw list, moving each vertex to world space and giving all of them one
 * colour; nothing is added without a texture or with an alpha of zero or less.
 */
#include "engine/render/SpriteMeshInstance.h"

#include "engine/core/Transform.h"

namespace engine {

void SpriteMeshInstance::Draw(DrawList& out) {
    if (!spriteMesh || !spriteMesh->GetSprite() || !spriteMesh->GetSprite()->GetTexture() ||
        color.a <= 0)
        return;
    const auto& vertices = spriteMesh->Vertices();
    const auto& uv = spriteMesh->Uv();
    DrawList::State state;
    state.texture = spriteMesh->GetSprite()->GetTexture().get();
    const std::span<Vertex> dst = out.Append(state, vertices.size(), spriteMesh->Triangles());
    if (dst.empty()) return;
    const Affine2D& m = GetTransform().LocalToWorld();
    const Color32 c = ToColor32(color);
    // uv[i] is in range because SpriteMesh keeps its uv list as long as its vertices.
    for (std::size_t i = 0; i < dst.size(); ++i) dst[i] = {m.Apply(vertices[i]), c, uv[i]};
}

}  // namespace engine
