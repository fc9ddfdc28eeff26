#pragma once
// Texture builders for the canvases: a texture of one colour, a colour multiplied into a base
// texture, a left-right mirror, readable copies, a rotation and two mask helpers. Every call
// returns a new texture the caller owns and leaves its inputs alone. A saved look is rebuilt
// from its colour and pattern, so these must give the same pixels every time.

#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace Tintora {

class PaintUtils {
public:
    // Sides larger than this are refused (logged) and give an empty texture.
    static constexpr int kMaxSide = 16384;

    static engine::TexturePtr GenerateColoredTex(int width, int height, engine::Color c);
    // P[i] = c x B[i] channel by channel for the pixel lists (row by row from the origin).
    static engine::TexturePtr CombineColorAndTex(int width, int height, engine::Color c,
                                                 const engine::TexturePtr& baseTexture);
    static engine::TexturePtr FlippTexture(const engine::TexturePtr& original);
    // The whole texture the sprite is cut from, not only its rectangle.
    static engine::TexturePtr ConvertSpriteToTexture(const engine::SpritePtr& sprite);
    static engine::TexturePtr ReadUnreadableTexture(const engine::TexturePtr& texture);
    static engine::TexturePtr RotateTexture(const engine::TexturePtr& tex, float angle);
    static float rot_x(float angle, float x, float y);
    static float rot_y(float angle, float x, float y);
    static engine::TexturePtr InvertTextureForMask(const engine::TexturePtr& mainTexture);
    static engine::TexturePtr GenerateDrawingMaskBasedOnTexture(const engine::TexturePtr& source);
};

}  // namespace Tintora
