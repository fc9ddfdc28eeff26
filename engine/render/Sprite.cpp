/*
 * Turns a pixel rectangle of a texture into the two rectangles drawing needs: its place around the
 * pivot in world units, and its texture coordinates.
 */
#include "engine/render/Sprite.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture, Rect rect, Vec2 pivot,
                                       float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : kDefaultPixelsPerUnit;
    return s;
}

Rect Sprite::LocalBounds() const {
    const Vec2 size = WorldSize();
    // For example, a 200x100 rect at 100 pixels per unit with pivot (0.5, 0.5) gives {-1, -0.5, 2,
    // 1}.
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Rect Sprite::UvRect() const {
    if (!texture_ || texture_->Width() == 0 || texture_->Height() == 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(texture_->Width()),
                h = static_cast<float>(texture_->Height());
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

}  // namespace engine
