#pragma once
// A mesh on an object (MeshFilter) and its drawing with a material (MeshRenderer).

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshFilter : public ComponentOf<MeshFilter> {
public:
    MeshPtr mesh;
};

class MeshRenderer : public BehaviourOf<MeshRenderer, Renderer> {
public:
    MaterialPtr material;
    // Draws the object's MeshFilter mesh with the material's "_MainTex" (and "_MaskTex" for
    // masked shaders), tinted with the material colour.
    void Draw(DrawList& out) override;

private:
    bool reportedBadMesh_ = false;
};

}  // namespace engine
