/*
 * Fits a root canvas to the view of its camera and converts points between screen pixels, canvas
 * units and world space. Fit() derives a scale factor from the screen size, gives the rect the
 * screen's shape in canvas units and scales the transform so that it fills the view height. Nested
 * canvases take their camera and scale factor from the root, found by walking up ParentCanvas(),
 * whose result is cached under a hierarchy stamp. The conversions read the transform as it stands,
 * so they are right only after a fit for the current screen; EnsureFitted() provides that.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/time/FrameClock.h"
#include "engine/ui/UiModule.h"

namespace engine {

namespace {
// What a canvas uses when no camera shows it: the default camera at the origin.
constexpr float kFallbackViewHeight = 10.8f;

}  // namespace

Canvas* Canvas::ParentCanvas() const {
    const SceneObject* parent = OwnerPtr() ? Owner().Parent() : nullptr;
    // The search starts at the parent, so a canvas doesn't find itself. A null result is cached
    // too, which spares root canvases a new search on each call.
    if (!parentStamp_.Matches(parent)) {
        parentCanvas_ = parent ? parent->GetComponentInParent<Canvas>() : nullptr;
        parentStamp_.Take(parent);
    }
    return parentCanvas_.Get();
}

RectTransform& Canvas::EnsureRect() {
    return Owner().AddRectTransform();
}

void Canvas::Awake() {
    EnsureRect();
}

void Canvas::OnEnable() {
    if (UiModule* module = FindUiModule()) module->Register(*this);
    // Quietly: while a scene wakes up, its camera may not be enabled yet.
    Fit(false);
}

void Canvas::OnDisable() {
    if (auto* e = Engine::CurrentOrNull())
        if (auto* module = e->GetModule<UiModule>()) module->Unregister(*this);
}

bool Canvas::IsRootCanvas() const {
    return ParentCanvas() == nullptr;
}

Canvas& Canvas::RootCanvas() {
    Canvas* c = this;
    while (Canvas* up = c->ParentCanvas()) c = up;
    return *c;
}

const Canvas& Canvas::RootCanvas() const {
    // The walk changes nothing but the mutable parent cache, so casting const away is harmless
    // here.
    return const_cast<Canvas*>(this)->RootCanvas();
}

const Canvas& Canvas::SortingCanvas() const {
    const Canvas* c = this;
    // Stops at the first canvas with overrideSorting, this one included, or else at the root. A
    // nested canvas without the flag therefore has its own layer and order ignored.
    while (!c->overrideSorting) {
        Canvas* up = c->ParentCanvas();
        if (!up) break;
        c = up;
    }
    return *c;
}

int Canvas::SortingLayerIndex() const {
    return SortingLayers::Index(SortingCanvas().sortingLayerName);
}
int Canvas::SortingOrder() const {
    return SortingCanvas().sortingOrder;
}

float Canvas::ScaleFactorFor(int screenWidth, int screenHeight, Vec2 reference, float match) {
    // A factor of 1 keeps callers that divide by the result working while the screen has no size.
    if (screenWidth <= 0 || screenHeight <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
    const float m = Clamp01(match);
    const float w = static_cast<float>(screenWidth) / reference.x;
    const float h = static_cast<float>(screenHeight) / reference.y;
    if (m >= 1) return h;
    if (m <= 0) return w;
    // Blending logarithms treats doubling and halving as equal and opposite. A 3840 x 540 screen
    // against 1920 x 1080 has ratios 2 and 0.5, and a match of 0.5 gives 1, where a plain average
    // would give 1.25.
    return std::exp2(LerpUnclamped(std::log2(w), std::log2(h), m));
}

float Canvas::ScaleFactor() const {
    const Canvas& root = RootCanvas();
    Engine* e = Engine::CurrentOrNull();
    if (root.renderMode == CanvasRenderMode::CameraFit) {
        if (!e) return 1;
        return ScaleFactorFor(e->GetPlatform().ScreenWidth(), e->GetPlatform().ScreenHeight(),
                              root.referenceResolution, root.matchWidthOrHeight);
    }
    const Camera* camera = root.GetCamera();
    const float perPixel = camera ? camera->WorldPerPixel() : 0;
    const float worldPerUnit = std::fabs(root.GetTransform().LossyScale().y);
    // World units per canvas unit over world units per pixel leaves pixels per canvas unit: a
    // scale of 0.01 at 0.005 per pixel gives 2.
    return perPixel > 0 && worldPerUnit > 0 ? worldPerUnit / perPixel : 1;
}

Vec2 Canvas::CanvasSize() const {
    const RectTransform* rect = Owner().GetRectTransform();
    return rect ? rect->Size() : Vec2{};
}

Camera* Canvas::GetCamera() const {
    // An assigned camera wins even when it is disabled; only the cached one is checked for being
    // active.
    if (Camera* c = worldCamera.Get()) return c;
    if (!IsRootCanvas()) return RootCanvas().GetCamera();
    Camera* c = cachedCamera_.Get();
    // A cached camera stays in use while it is enabled, even if Camera::Main() would by now return
    // another.
    if (c && c->IsActiveAndEnabled()) return c;
    c = Camera::Main();
    cachedCamera_ = c;
    return c;
}

void Canvas::Refit() {
    Fit(true);
}

void Canvas::Fit(bool reportMissingCamera) {
    if (renderMode != CanvasRenderMode::CameraFit || !OwnerPtr() || !IsRootCanvas()) return;
    Engine* e = Engine::CurrentOrNull();
    if (!e) return;
    const int sw = e->GetPlatform().ScreenWidth(), sh = e->GetPlatform().ScreenHeight();
    // Recorded before the size check, so a screen without a size isn't tried again by
    // EnsureFitted() in the same frame.
    fittedFrame_ = e->Clock().FrameCount();
    fittedWidth_ = sw;
    fittedHeight_ = sh;
    if (sw <= 0 || sh <= 0) return;

    const Camera* camera = GetCamera();
    // Warns once per loss of the camera: the flag is cleared as soon as a camera is found again.
    if (!camera && reportMissingCamera && !reportedNoCamera_) {
        Log::Warning("No camera shows the canvas " + Owner().Path() + "; placing it at the origin");
        reportedNoCamera_ = true;
    }
    if (camera) reportedNoCamera_ = false;
    const float s = ScaleFactorFor(sw, sh, referenceResolution, matchWidthOrHeight);
    // The size keeps the screen's aspect, so a single k serves both axes. With the default
    // settings, 2560 x 1440 gives s = 1.333 and a size of 1920 x 1080; a view 10.8 high then makes
    // k 0.01.
    const Vec2 size{static_cast<float>(sw) / s, static_cast<float>(sh) / s};
    const float viewHeight = camera ? camera->orthographicSize * 2 : kFallbackViewHeight;
    const Vec3 eye = camera ? camera->GetTransform().Position() : Vec3{};
    const float k = viewHeight / size.y;  // world units per canvas unit
    const Vec3 place{eye.x, eye.y, eye.z + planeDistance};

    // Only what differs is set: setting marks the whole UI tree for recomputation.
    RectTransform& rect = EnsureRect();
    const Vec2 half{0.5f, 0.5f};
    if (rect.AnchorMin() != half || rect.AnchorMax() != half) rect.SetAnchors(half, half);
    if (rect.Pivot() != half) rect.SetPivot(half);
    if (rect.SizeDelta() != size) rect.SetSizeDelta(size);
    Transform& t = GetTransform();
    if (t.LocalRotation() != 0) t.SetLocalRotation(0);
    if (!Owner().Parent()) {
        if (t.LocalPosition() != place) t.SetLocalPosition(place);
        if (t.LocalScale() != Vec3{k, k, 1}) t.SetLocalScale({k, k, 1});
        return;
    }
    // A root canvas under a plain object: world placement through the parent.
    const Vec3 ps = Owner().Parent()->GetTransform().LossyScale();
    // Dividing by the parent's scale cancels it: k = 0.01 under a parent scaled by 2 needs a local
    // 0.005. An axis with scale 0 can't be cancelled and takes k as it is.
    const Vec3 scale{ps.x != 0 ? k / ps.x : k, ps.y != 0 ? k / ps.y : k, 1};
    if (t.LocalScale() != scale) t.SetLocalScale(scale);
    // A world position that went through the parent may not come back bit for bit, so an exact
    // comparison could set it anew at every fit.
    if (Vec3::Distance(t.Position(), place) > 1e-5f) t.SetPosition(place);
}

void Canvas::EnsureFitted() {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return;
    Canvas& root = RootCanvas();
    // Compares only the frame and the screen size; a camera that moves after the fit is followed
    // at the next Refit().
    if (root.fittedFrame_ == e->Clock().FrameCount() &&
        root.fittedWidth_ == e->GetPlatform().ScreenWidth() &&
        root.fittedHeight_ == e->GetPlatform().ScreenHeight())
        return;
    root.Refit();
}

Vec2 Canvas::ScreenToCanvasPoint(Vec2 screen) const {
    const RectTransform* rect = Owner().GetRectTransform();
    const Camera* camera = GetCamera();
    if (!rect || !camera) return screen / ScaleFactor();
    const Vec3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    const Vec2 local = GetTransform().WorldToLocal().Apply(world.xy());
    // Local points are measured from the pivot, so taking off the rect's minimum moves the origin
    // to the bottom-left corner: with a minimum of (-960, -540), local (0, 0) becomes (960, 540).
    return local - rect->GetRect().min();
}

Vec2 Canvas::CanvasPointToScreen(Vec2 canvasPoint) const {
    const RectTransform* rect = Owner().GetRectTransform();
    const Camera* camera = GetCamera();
    if (!rect || !camera) return canvasPoint * ScaleFactor();
    const Vec3 world = GetTransform().TransformPoint(canvasPoint + rect->GetRect().min());
    return camera->WorldToScreenPoint(world).xy();
}

Vec3 Canvas::ScreenToWorldPoint(Vec2 screen) const {
    const Camera* camera = GetCamera();
    const float z = GetTransform().Position().z;
    if (camera) {
        Vec3 w = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
        // The depth comes from the canvas, since the camera's conversion was given a z of 0 and
        // knows nothing of the canvas plane.
        return {w.x, w.y, z};
    }
    const RectTransform* rect = Owner().GetRectTransform();
    // Without a camera the canvas is taken to cover the screen from its bottom-left corner;
    // WorldToScreenPoint() undoes the same steps in reverse.
    const Vec2 local = screen / ScaleFactor() + (rect ? rect->GetRect().min() : Vec2{});
    return GetTransform().TransformPoint(local);
}

Vec2 Canvas::WorldToScreenPoint(Vec3 world) const {
    if (const Camera* camera = GetCamera()) return camera->WorldToScreenPoint(world).xy();
    const RectTransform* rect = Owner().GetRectTransform();
    const Vec2 local = GetTransform().InverseTransformPoint(world).xy();
    return (local - (rect ? rect->GetRect().min() : Vec2{})) * ScaleFactor();
}

Vec2 Canvas::ScreenToReference(Vec2 screen) {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return screen;
    // Uses the default reference and height match, whatever a particular canvas is set to. On a
    // 2160-high screen, pixel 1080 becomes 540.
    return screen / ScaleFactorFor(e->GetPlatform().ScreenWidth(), e->GetPlatform().ScreenHeight());
}

Vec2 Canvas::ReferenceToScreen(Vec2 reference) {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return reference;
    return reference *
           ScaleFactorFor(e->GetPlatform().ScreenWidth(), e->GetPlatform().ScreenHeight());
}

}  // namespace engine
