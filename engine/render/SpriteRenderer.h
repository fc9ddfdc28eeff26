#pragma once
// Draws a sprite's quad at its object's world transform: the pivot sits on the object's
// origin, the size comes from the sprite's pixels per unit. Flips mirror about the pivot.

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public BehaviourOf<SpriteRenderer, Renderer> {
public:
    SpritePtr sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    BlendMode blend = BlendMode::Alpha;

    void Draw(DrawList& out) override;
    // The world corners the sprite covers (bl, tl, tr, br before flips); false without a sprite.
    bool WorldCorners(Vec2 corners[4]) const;
};

}  // namespace engine
