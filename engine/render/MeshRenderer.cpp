/*
 * Puts an object's mesh on the draw list: Draw leaves early when there is nothing to show, lets
 * DrawList::Append check the indices and reserve room, then fills the returned vertices in place.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

void MeshRenderer::Draw(DrawList& out) {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->mesh || !material) return;
    const Mesh& mesh = *filter->mesh;
    if (mesh.vertices.empty() || mesh.triangles.empty()) return;

    DrawList::State state;
    state.texture = material->MainTexture().get();
    if (material->ShaderName() == "Unlit/TransparentMasked")
        state.mask = material->GetTexture("_MaskTex").get();
    const Color tint = material->color;
    if (tint.a <= 0 && mesh.colors.empty()) return;

    const std::span<Vertex> dst = out.Append(state, mesh.vertices.size(), mesh.triangles);
    // Empty meshes have left above, so an empty span here means a bad index. The flag keeps a
    // broken mesh from logging again on each later frame.
    if (dst.empty()) {
        if (!reportedBadMesh_)
            Log::Error("MeshRenderer on " + Owner().Path() + ": mesh " + mesh.name +
                       " has triangles out of range");
        reportedBadMesh_ = true;
        return;
    }
    const Affine2D& m = GetTransform().LocalToWorld();
    // Data that doesn't match the vertex count is ignored as a whole, so the loop can't read past
    // its end.
    const bool hasUv = mesh.uv.size() == mesh.vertices.size();
    const bool hasColors = mesh.colors.size() == mesh.vertices.size();
    const Color32 flat = ToColor32(tint);
    for (std::size_t i = 0; i < dst.size(); ++i) {
        dst[i].position = m.Apply(mesh.vertices[i].xy());
        dst[i].uv = hasUv ? mesh.uv[i] : Vec2{};
        dst[i].color = hasColors ? ToColor32(mesh.colors[i] * tint) : flat;
    }
}

}  // namespace engine
