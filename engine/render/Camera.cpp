/*
 * Finds the camera to render with and converts between screen pixels and world units. The
 * conversions rest on the bottom-left corner from ViewRect and the single scale from
 * WorldPerPixel, so the two directions stay exact opposites as long as both use the same pair.
 * Screen size comes from the current engine's platform, or is 1920 x 1080 when no engine exists.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {
// Depth first over active objects, in the order of Engine::ActiveObjects(), without building
// that list: the render step asks for the main camera every frame.
void FindCameras(SceneObject& o, Camera*& tagged, Camera*& first) {
    // An inactive object hides its whole subtree, and a tagged camera found earlier ends the
    // search.
    if (tagged || !o.ActiveSelf()) return;
    for (const auto& c : o.Components()) {
        auto* cam = dynamic_cast<Camera*>(c.get());
        if (!cam || !cam->IsActiveAndEnabled()) continue;
        if (o.Tag() == "MainCamera") {
            tagged = cam;
            return;
        }
        if (!first) first = cam;
    }
    for (const auto& child : o.Children()) FindCameras(*child, tagged, first);
}
}  // namespace

Camera* Camera::Main() {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    Camera* tagged = nullptr;
    Camera* first = nullptr;
    SceneManager& scenes = e->Scenes();
    // Both walks share the same two results, so a tagged camera in the persistent scene still
    // beats an untagged one in the active scene.
    if (Scene* active = scenes.ActiveScene(); active && active->IsLoaded())
        for (const auto& root : active->Roots()) FindCameras(*root, tagged, first);
    for (const auto& root : scenes.PersistentScene().Roots()) FindCameras(*root, tagged, first);
    return tagged ? tagged : first;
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
    // With the default size of 5.4 and a height of 1080 this is 10.8 / 1080 = 0.01. It serves for
    // x as well, since ViewRect derives its width from the pixel aspect.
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
    // A screen z of 0 puts the ray's origin at the camera's own depth.
    const Vec3 p = ScreenToWorldPoint({screen.x, screen.y, 0});
    return {p, {0, 0, 1}};
}

}  // namespace engine
