#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Platform.h"

namespace engine {

Camera* Camera::Main() {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : e->FindActiveComponents<Camera>()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->Owner().Tag() == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

int Camera::PixelWidth() const {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetPlatform().ScreenWidth() : 1920;
}
int Camera::PixelHeight() const {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetPlatform().ScreenHeight() : 1080;
}
float Camera::Aspect() const {
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

Rect Camera::ViewRect() const {
    const Vec3 p = GetTransform().Position();
    const float h = orthographicSize * 2, w = h * Aspect();
    return {p.x - w / 2, p.y - h / 2, w, h};
}

float Camera::WorldPerPixel() const {
    return orthographicSize * 2 / static_cast<float>(PixelHeight());
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Rect view = ViewRect();
    const float k = WorldPerPixel();
    return {view.x + screen.x * k, view.y + screen.y * k, GetTransform().Position().z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Rect view = ViewRect();
    const float k = WorldPerPixel();
    return {(world.x - view.x) / k, (world.y - view.y) / k, world.z - GetTransform().Position().z};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    const Vec3 p = ScreenToWorldPoint({screen.x, screen.y, 0});
    return {p, {0, 0, 1}};
}

}  // namespace engine
