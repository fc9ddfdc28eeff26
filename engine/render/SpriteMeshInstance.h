#pragma once
// Draws a sprite mesh at its object's transform. A skeletal rig hangs these parts on its bone
// objects, so moving a bone moves the parts on it.

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteMesh.h"

namespace engine {

class SpriteMeshInstance : public BehaviourOf<SpriteMeshInstance, Renderer> {
public:
    SpriteMeshPtr spriteMesh;
    Color color = Color::White();

    void Draw(DrawList& out) override;
};

}  // namespace engine
