#pragma once
// A rectangle of a texture with a pivot and a pixels-per-unit scale.

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class Sprite {
public:
    static constexpr float kDefaultPixelsPerUnit = 100.0f;
    // rect in texture pixels; pivot as a fraction of the rect (0.5, 0.5 = centre). A pivot may
    // lie outside the rect: parts drawn in a shared frame all pivot on the frame's origin.
    static std::shared_ptr<Sprite> Create(TexturePtr texture, Rect rect, Vec2 pivot,
                                          float pixelsPerUnit = kDefaultPixelsPerUnit);

    const TexturePtr& GetTexture() const { return texture_; }
    Rect GetRect() const { return rect_; }
    Vec2 Pivot() const { return pivot_; }  // normalised
    float PixelsPerUnit() const { return pixelsPerUnit_; }
    // Size in world units and the local rectangle it covers (origin at the pivot).
    Vec2 WorldSize() const { return rect_.size() / pixelsPerUnit_; }
    Rect LocalBounds() const;
    // Texture coordinates of the rect.
    Rect UvRect() const;

    std::string name;
    // Borders (left, bottom, right, top) in pixels for nine-slice drawing.
    float border[4] = {0, 0, 0, 0};

private:
    TexturePtr texture_;
    Rect rect_;
    Vec2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = kDefaultPixelsPerUnit;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
