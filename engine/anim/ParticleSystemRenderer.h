#pragma once
// Draws the particles of the ParticleSystem on the same object as camera-facing quads: the
// sprite's (or texture's) picture, or a soft white dot when none is set, tinted by each
// particle's colour, blended with alpha or added.

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

class ParticleSystem;

class ParticleSystemRenderer : public BehaviourOf<ParticleSystemRenderer, Renderer> {
public:
    SpritePtr sprite;    // wins over texture
    TexturePtr texture;  // the whole texture
    BlendMode blend = BlendMode::Alpha;

    void Draw(DrawList& out) override;

    // The shared procedural dot (white, alpha falling off from the centre).
    static const TexturePtr& SoftDotTexture();
};

}  // namespace engine
