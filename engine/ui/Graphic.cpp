#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/time/FrameClock.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

// --- UiMesh -----------------------------------------------------------------------------------

void UiMesh::Clear() {
    vertices.clear();
    indices.clear();
}

int UiMesh::AddVertex(Vec2 position, Vec2 uv, Color32 color) {
    vertices.push_back({position, color, uv});
    return static_cast<int>(vertices.size()) - 1;
}

void UiMesh::AddTriangle(int a, int b, int c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

void UiMesh::AddQuad(Rect p, Rect uv, Color32 color) {
    const int i = AddVertex(p.min(), uv.min(), color);
    AddVertex({p.xMin(), p.yMax()}, {uv.xMin(), uv.yMax()}, color);
    AddVertex(p.max(), uv.max(), color);
    AddVertex({p.xMax(), p.yMin()}, {uv.xMax(), uv.yMin()}, color);
    AddTriangle(i, i + 1, i + 2);
    AddTriangle(i, i + 2, i + 3);
}

// --- Graphic ----------------------------------------------------------------------------------

void Graphic::OnAttached() {
    Owner().AddRectTransform();
}

Canvas* Graphic::GetCanvas() const {
    return OwnerPtr() ? Owner().GetComponentInParent<Canvas>() : nullptr;
}

RectTransform* Graphic::GetRect() const {
    return OwnerPtr() ? Owner().GetRectTransform() : nullptr;
}

int Graphic::SortingLayerIndex() const {
    const Canvas* canvas = GetCanvas();
    return canvas ? canvas->SortingLayerIndex() : Renderer::SortingLayerIndex();
}

int Graphic::SortingOrder() const {
    const Canvas* canvas = GetCanvas();
    return canvas ? canvas->SortingOrder() : Renderer::SortingOrder();
}

double Graphic::Now() const {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return 0;
    return tintUnscaled_ ? e->Clock().UnscaledTime() : e->Clock().Time();
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    const Color current = TintColor();
    if (!useAlpha) target.a = current.a;
    tintUnscaled_ = ignoreTimeScale;
    tintFrom_ = current;
    tintTo_ = target;
    tintStart_ = Now();
    tintDuration_ = std::max(0.0f, duration);
}

Color Graphic::TintColor() const {
    if (tintDuration_ <= 0) return tintTo_;
    const double t = (Now() - tintStart_) / tintDuration_;
    return Color::Lerp(tintFrom_, tintTo_, static_cast<float>(t));
}

Color Graphic::FinalColor() const {
    Color c = color * TintColor();
    if (OwnerPtr()) c.a *= CanvasGroup::CombinedAlpha(Owner());
    return c;
}

bool Graphic::GetClipRect(Rect& worldClip) const {
    return OwnerPtr() && RectMask2D::ClipRectFor(Owner(), worldClip);
}

bool Graphic::Raycast(Vec2 worldPoint) const {
    const RectTransform* rect = GetRect();
    if (!rect) return false;
    const Affine2D& m = GetTransform().LocalToWorld();
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-20f) return false;  // scaled away: nothing to hit
    const Vec2 local = m.Inverse().Apply(worldPoint);
    const Rect r = rect->GetRect();
    if (local.x < r.xMin() || local.x > r.xMax() || local.y < r.yMin() || local.y > r.yMax())
        return false;
    Rect clip;
    if (GetClipRect(clip) && !(worldPoint.x >= clip.xMin() && worldPoint.x <= clip.xMax() &&
                               worldPoint.y >= clip.yMin() && worldPoint.y <= clip.yMax()))
        return false;
    return true;
}

namespace {
// Reused by every graphic: drawing allocates nothing once it has grown.
UiMesh& ScratchMesh() {
    static UiMesh mesh;
    return mesh;
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.xMin() <= b.xMax() && b.xMin() <= a.xMax() && a.yMin() <= b.yMax() &&
           b.yMin() <= a.yMax();
}
}  // namespace

void Graphic::Draw(DrawList& out) {
    Canvas* canvas = GetCanvas();
    if (!canvas || !canvas->IsActiveAndEnabled() || !GetRect()) return;
    canvas->EnsureFitted();
    const Color c = FinalColor();
    if (c.a <= 0) return;
    DrawList::State state;
    Rect clip;
    if (GetClipRect(clip)) {
        if (clip.width <= 0 || clip.height <= 0) return;
        // Rows of a long list scrolled out of view cost nothing.
        if (!Overlaps(clip, RectTransformUtility::WorldRect(Owner()))) return;
        state.clipped = true;
        state.clipWorld = clip;
    }
    UiMesh& mesh = ScratchMesh();
    mesh.Clear();
    PopulateMesh(mesh, ToColor32(c));
    if (mesh.Empty()) return;
    state.texture = MainTexture();
    const Affine2D& m = GetTransform().LocalToWorld();
    const std::span<Vertex> target = out.Append(state, mesh.vertices.size(), mesh.indices);
    for (std::size_t i = 0; i < target.size(); ++i) {
        target[i] = mesh.vertices[i];
        target[i].position = m.Apply(mesh.vertices[i].position);
    }
}

}  // namespace engine
