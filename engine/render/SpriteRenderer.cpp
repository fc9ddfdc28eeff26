/*
 * Maps the sprite's local bounds through the object's transform and adds the resulting quad to the
 * draw list with the sprite's texture, tint and blend mode.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

bool SpriteRenderer::WorldCorners(Vec2 corners[4]) const {
    if (!sprite) return false;
    const Rect local = sprite->LocalBounds();
    // Negating x about the pivot turns a span of -0.5 to 1.5 into 0.5 to -1.5; the texture
    // coordinates keep their order, so the image is mirrored.
    const float sx = flipX ? -1.0f : 1.0f, sy = flipY ? -1.0f : 1.0f;
    const Affine2D& m = GetTransform().LocalToWorld();
    corners[0] = m.Apply({local.xMin() * sx, local.yMin() * sy});
    corners[1] = m.Apply({local.xMin() * sx, local.yMax() * sy});
    corners[2] = m.Apply({local.xMax() * sx, local.yMax() * sy});
    corners[3] = m.Apply({local.xMax() * sx, local.yMin() * sy});
    return true;
}

void SpriteRenderer::Draw(DrawList& out) {
    Vec2 corners[4];
    if (!WorldCorners(corners) || !sprite->GetTexture() || color.a <= 0) return;
    DrawList::State state;
    state.texture = sprite->GetTexture().get();
    state.blend = blend;
    out.AddQuad(state, corners, sprite->UvRect(), ToColor32(color));
}

}  // namespace engine
