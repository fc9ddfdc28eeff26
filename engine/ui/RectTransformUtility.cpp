/*
 * Converts points between screen, world and an object's local space. The canvas found from the
 * object does the mapping, with the main camera as fallback. The calls build on each other: the
 * hit test uses the local conversion, which in turn goes through the world point.
 */
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace engine::RectTransformUtility {

// The result is aligned to the world axes, so a rotated rect gets a larger box: 100 by 100 turned
// by 45 degrees gives about 141 by 141.
Rect WorldRect(const SceneObject& rectObject) {
    const RectTransform* rect = rectObject.GetRectTransform();
    if (!rect) return {};
    const auto corners = rect->GetWorldCorners();
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const Vec3& c : corners) {
        x0 = std::min(x0, c.x), y0 = std::min(y0, c.y);
        x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Camera* CameraFor(const SceneObject& object) {
    if (const Canvas* canvas = object.GetComponentInParent<Canvas>()) return canvas->GetCamera();
    return Camera::Main();
}

Vec3 ScreenPointToWorldPoint(const SceneObject& object, Vec2 screen) {
    if (const Canvas* canvas = object.GetComponentInParent<Canvas>()) {
        Vec3 w = canvas->ScreenToWorldPoint(screen);
        w.z = object.GetTransform().Position().z;
        return w;
    }
    const Camera* camera = Camera::Main();
    // With neither canvas nor camera, screen coordinates count as world coordinates, here and in
    // WorldToScreenPoint.
    if (!camera) return {screen.x, screen.y, object.GetTransform().Position().z};
    Vec3 w = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    w.z = object.GetTransform().Position().z;
    return w;
}

Vec2 WorldToScreenPoint(const SceneObject& object, Vec3 world) {
    if (const Canvas* canvas = object.GetComponentInParent<Canvas>())
        return canvas->WorldToScreenPoint(world);
    const Camera* camera = Camera::Main();
    return camera ? camera->WorldToScreenPoint(world).xy() : world.xy();
}

bool ScreenPointToLocalPointInRectangle(const SceneObject& rectObject, Vec2 screen, Vec2& local) {
    const Affine2D& m = rectObject.GetTransform().LocalToWorld();
    // The determinant is the transform's area scale; near zero there is no inverse, and local is
    // left unwritten.
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-20f) return false;
    local = m.Inverse().Apply(ScreenPointToWorldPoint(rectObject, screen).xy());
    return true;
}

bool RectangleContainsScreenPoint(const SceneObject& rectObject, Vec2 screen) {
    const RectTransform* rect = rectObject.GetRectTransform();
    Vec2 local;
    if (!rect || !ScreenPointToLocalPointInRectangle(rectObject, screen, local)) return false;
    const Rect r = rect->GetRect();
    // Testing in local space follows the rect's rotation and scale, where the box from WorldRect
    // would also accept points beside a rotated rect. Points exactly on an edge count as inside.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

}  // namespace engine::RectTransformUtility
