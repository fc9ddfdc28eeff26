/*
 * Turns a sprite, or a plain quad when there is none, into UI mesh geometry. PopulateMesh picks
 * one builder by type; simple and filled images draw into DrawingRect, which may be narrowed to
 * the sprite's aspect, while bordered sliced images use the whole rect. Each builder works out
 * positions and texture coordinates together, so cutting or stretching one is matched in the
 * other. Native size and slice borders share the same conversion from sprite pixels to canvas
 * units.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
Rect SpriteUv(const SpritePtr& sprite) {
    return sprite ? sprite->UvRect() : Rect{0, 0, 1, 1};
}

// The point of the unit square's boundary seen from its centre at an angle (degrees).
Vec2 SquareBoundary(float degrees) {
    const float rad = degrees * kDeg2Rad;
    const Vec2 d{std::cos(rad), std::sin(rad)};
    // Stretches the direction until its larger component reaches 0.5, the distance from centre to
    // edge. At 45 degrees both are about 0.707, so t is about 0.707 and the point is (1, 1). Sine
    // and cosine are not both zero, so the division holds.
    const float t = 0.5f / std::max(std::fabs(d.x), std::fabs(d.y));
    return {0.5f + d.x * t, 0.5f + d.y * t};
}

float Wrap360(float degrees) {
    // fmod keeps the sign of its input, so -45 stays -45 and needs a full turn added to become
    // 315.
    float r = std::fmod(degrees, 360.0f);
    return r < 0 ? r + 360.0f : r;
}
}  // namespace

const Texture* Image::MainTexture() const {
    return sprite ? sprite->GetTexture().get() : nullptr;
}

Vec2 Image::NativeSize() const {
    if (!sprite || sprite->PixelsPerUnit() <= 0) return {};
    const float multiplier = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1;
    // A sprite 200 pixels wide at 50 pixels per unit becomes 400 canvas units, or 200 with a
    // multiplier of 2.
    return sprite->GetRect().size() * (Canvas::kReferencePixelsPerUnit / sprite->PixelsPerUnit()) /
           multiplier;
}

void Image::SetNativeSize() {
    RectTransform* rect = GetRect();
    // Without a sprite NativeSize is zero, and applying it would collapse the rect.
    if (!rect || !sprite) return;
    const Vec2 size = NativeSize();
    rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
    rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
}

Rect Image::DrawingRect() const {
    const RectTransform* rt = GetRect();
    Rect r = rt ? rt->GetRect() : Rect{};
    if (!preserveAspect || !sprite || r.width <= 0 || r.height <= 0) return r;
    const Vec2 s = sprite->GetRect().size();
    if (s.x <= 0 || s.y <= 0) return r;
    const float spriteRatio = s.x / s.y, rectRatio = r.width / r.height;
    const Vec2 pivot = rt->Pivot();
    // The side with room to spare is cut, and the pivot decides how the slack is split. A 400 by
    // 100 sprite in a 200 by 100 rect gets height 50, and a pivot of 0.5 raises y by 25. A square
    // sprite there gets width 100 instead.
    if (spriteRatio > rectRatio) {
        const float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        const float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

void Image::PopulateMesh(UiMesh& mesh, Color32 color) {
    switch (type) {
        case Type::Simple:
            SimpleMesh(mesh, color);
            break;
        case Type::Sliced:
            SlicedMesh(mesh, color);
            break;
        case Type::Filled:
            FilledMesh(mesh, color);
            break;
    }
}

void Image::SimpleMesh(UiMesh& mesh, Color32 color) const {
    const Rect r = DrawingRect();
    if (r.width == 0 || r.height == 0) return;
    mesh.AddQuad(r, SpriteUv(sprite), color);
}

void Image::AdjustedBorders(const Rect& rect, float out[4]) const {
    const float multiplier = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1;
    const float k = sprite && sprite->PixelsPerUnit() > 0
                        ? Canvas::kReferencePixelsPerUnit / sprite->PixelsPerUnit() / multiplier
                        : 0;
    for (int i = 0; i < 4; ++i) out[i] = sprite ? std::max(0.0f, sprite->border[i]) * k : 0;
    // Borders wider than the rect shrink together, keeping their proportion.
    const float sizes[2] = {std::fabs(rect.width), std::fabs(rect.height)};
    for (int axis = 0; axis < 2; ++axis) {
        // Entries two apart are opposite borders, left with right and bottom with top. Borders of
        // 30 and 10 in a width of 20 have ratio 0.5 and become 15 and 5, leaving no middle.
        const float combined = out[axis] + out[axis + 2];
        if (combined > sizes[axis] && combined > 0) {
            const float ratio = sizes[axis] / combined;
            out[axis] *= ratio;
            out[axis + 2] *= ratio;
        }
    }
}

void Image::SlicedMesh(UiMesh& mesh, Color32 color) const {
    const bool hasBorder = sprite && (sprite->border[0] > 0 || sprite->border[1] > 0 ||
                                      sprite->border[2] > 0 || sprite->border[3] > 0);
    // With nothing to slice the image falls back to a simple quad, which also brings
    // preserveAspect back into effect.
    if (!hasBorder) {
        SimpleMesh(mesh, color);
        return;
    }
    const RectTransform* rt = GetRect();
    const Rect r = rt ? rt->GetRect() : Rect{};
    float b[4];
    AdjustedBorders(r, b);
    const Rect uv = sprite->UvRect();
    const TexturePtr& tex = sprite->GetTexture();
    const float tw = tex && tex->Width() > 0 ? static_cast<float>(tex->Width()) : 1;
    const float th = tex && tex->Height() > 0 ? static_cast<float>(tex->Height()) : 1;
    const float xs[4] = {r.xMin(), r.xMin() + b[0], r.xMax() - b[2], r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + b[1], r.yMax() - b[3], r.yMax()};
    // Texture coordinates use the sprite's raw border pixels over the texture size, not the scaled
    // or shrunk values in b. A shrunk border thus still shows its whole strip of the sprite.
    const float us[4] = {uv.xMin(), uv.xMin() + sprite->border[0] / tw,
                         uv.xMax() - sprite->border[2] / tw, uv.xMax()};
    const float vs[4] = {uv.yMin(), uv.yMin() + sprite->border[1] / th,
                         uv.yMax() - sprite->border[3] / th, uv.yMax()};
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            if (!fillCenter && x == 1 && y == 1) continue;
            // Skips strips without area, as left by a missing border or by borders that meet in
            // the middle.
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            mesh.AddQuad({xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]},
                         {us[x], vs[y], us[x + 1] - us[x], vs[y + 1] - vs[y]}, color);
        }
}

void Image::FilledMesh(UiMesh& mesh, Color32 color) const {
    // NaN fails every ordered comparison, so it would slip past the test below; it is treated as
    // empty instead.
    const float amount = std::isnan(fillAmount) ? 0 : Clamp01(fillAmount);
    if (amount <= 0) return;
    const Rect r = DrawingRect();
    if (r.width == 0 || r.height == 0) return;
    const Rect uv = SpriteUv(sprite);
    // Points are worked out in the unit square of the rect, then mapped to position and uv.
    auto add = [&](Vec2 n) {
        return mesh.AddVertex({r.x + n.x * r.width, r.y + n.y * r.height},
                              {uv.x + n.x * uv.width, uv.y + n.y * uv.height}, color);
    };
    // Takes two opposite corners. Only the first index is kept, so the four vertices must be added
    // in a row with consecutive indices.
    auto addQuad = [&](Vec2 n0, Vec2 n1) {
        const int i = add(n0);
        add({n0.x, n1.y});
        add(n1);
        add({n1.x, n0.y});
        mesh.AddTriangle(i, i + 1, i + 2);
        mesh.AddTriangle(i, i + 2, i + 3);
    };
    if (fillMethod == FillMethod::Horizontal) {
        // The quad is cut rather than squeezed: 0.25 from the right covers x from 0.75 to 1, in
        // position and texture alike. Any other origin value fills from the left.
        if (fillOrigin == static_cast<int>(OriginHorizontal::Right))
            addQuad({1 - amount, 0}, {1, 1});
        else
            addQuad({0, 0}, {amount, 1});
        return;
    }
    if (fillMethod == FillMethod::Vertical) {
        if (fillOrigin == static_cast<int>(OriginVertical::Top))
            addQuad({0, 1 - amount}, {1, 1});
        else
            addQuad({0, 0}, {1, amount});
        return;
    }
    // A full turn would start and end the fan at the same point, so a single quad is used.
    if (amount >= 1) {
        addQuad({0, 0}, {1, 1});
        return;
    }
    // Radial: a fan around the centre from the origin's edge midpoint, through the corners the
    // sweep passes, to where it ends.
    static constexpr float kOriginAngle[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    const float start = kOriginAngle[std::clamp(fillOrigin, 0, 3)];
    const float sweep = amount * 360.0f;
    const float dir = fillClockwise ? -1.0f : 1.0f;
    std::array<std::pair<float, Vec2>, 4> corners;
    int cornerCount = 0;
    static constexpr float kCornerAngle[4] = {45, 135, 225, 315};
    static constexpr Vec2 kCorner[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        // Measures how far along the sweep each corner lies. Clockwise from the bottom (-90), the
        // corner at 225 is (225 + 90) * -1 = -315, wrapped to 45, and the one at 135 wraps to 135.
        // A half fill sweeps 180 and keeps just these two, found in the wrong order, hence the
        // sort.
        const float along = Wrap360((kCornerAngle[i] - start) * dir);
        // The comparisons are strict because the start and end points are added separately; a
        // corner lying on either would make a triangle without area.
        if (along > 0 && along < sweep) corners[cornerCount++] = {along, kCorner[i]};
    }
    // In sweep order (at most four: a plain insertion sort).
    for (int i = 1; i < cornerCount; ++i)
        for (int j = i; j > 0 && corners[j].first < corners[j - 1].first; --j)
            std::swap(corners[j], corners[j - 1]);
    const int centre = add({0.5f, 0.5f});
    int previous = add(SquareBoundary(start));
    for (int i = 0; i < cornerCount; ++i) {
        const int next = add(corners[i].second);
        mesh.AddTriangle(centre, previous, next);
        previous = next;
    }
    // The end point closes the fan. A half fill from the bottom has two corners between start and
    // end, so three triangles.
    const int last = add(SquareBoundary(start + dir * sweep));
    mesh.AddTriangle(centre, previous, last);
}

}  // namespace engine
