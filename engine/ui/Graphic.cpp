/*
 * Turns a UI element into world-space triangles and answers whether a point hits it. Both paths
 * rely on a cached walk up the hierarchy that finds the canvas, the groups and the masks, and is
 * redone when its stamp no longer matches. Drawing fits the canvas, settles colour and clip, lets
 * the subclass fill a shared scratch mesh, then transforms the vertices into the draw list. Tints
 * are not stepped per frame: the colour is computed from the clock whenever it is asked for.
 */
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
#include "engine/ui/UiModule.h"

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

// Adds four vertices and two triangles that share the bottom-left to top-right diagonal. In a mesh
// that already holds 4 vertices, i is 4 and the triangles are 4, 5, 6 and 4, 6, 7.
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
    if (Engine* e = Engine::CurrentOrNull())
        if (auto* module = e->GetModule<UiModule>()) module->RegisterGraphic(*this);
}

Graphic::~Graphic() {
    if (Engine* e = Engine::CurrentOrNull())
        if (auto* module = e->GetModule<UiModule>()) module->UnregisterGraphic(*this);
}

// Disabled groups and masks are collected too, so users of the lists must test Enabled()
// themselves, and must check each reference for null.
const Graphic::Lookup& Graphic::Lookups() const {
    const SceneObject* owner = OwnerPtr();
    if (lookup_.stamp.Matches(owner)) return lookup_;
    lookup_.canvas = nullptr;
    lookup_.groups.clear();
    lookup_.masks.clear();
    for (const SceneObject* o = owner; o; o = o->Parent())
        for (const auto& c : o->Components()) {
            // The walk goes upward, so the first canvas found is the nearest and later ones are
            // ignored.
            if (!lookup_.canvas)
                if (auto* canvas = dynamic_cast<Canvas*>(c.get())) lookup_.canvas = canvas;
            if (auto* group = dynamic_cast<CanvasGroup*>(c.get()))
                lookup_.groups.emplace_back(group);
            if (auto* mask = dynamic_cast<RectMask2D*>(c.get())) lookup_.masks.emplace_back(mask);
        }
    lookup_.stamp.Take(owner);
    return lookup_;
}

Canvas* Graphic::GetCanvas() const {
    return OwnerPtr() ? Lookups().canvas.Get() : nullptr;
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
    // Read before any tint field changes, because TintColor() depends on them and on the clock
    // chosen by tintUnscaled_. A fade begun in the middle of another thus continues from the
    // colour on screen.
    const Color current = TintColor();
    if (!useAlpha) target.a = current.a;
    tintUnscaled_ = ignoreTimeScale;
    tintFrom_ = current;
    tintTo_ = target;
    tintStart_ = Now();
    tintDuration_ = std::max(0.0f, duration);
}

Color Graphic::TintColor() const {
    // A zero duration means the target applies at once; this also avoids dividing by zero.
    if (tintDuration_ <= 0) return tintTo_;
    const double t = (Now() - tintStart_) / tintDuration_;
    return Color::Lerp(tintFrom_, tintTo_, static_cast<float>(t));
}

Color Graphic::FinalColor() const {
    Color c = color * TintColor();
    if (!OwnerPtr()) return c;
    for (const auto& ref : Lookups().groups) {
        const CanvasGroup* g = ref.Get();
        if (!g || !g->Enabled()) continue;
        c.a *= g->alpha;
        // Checked after the multiplication, so a group that ignores its parents still applies its
        // own alpha. With alpha 0.5 on both a group and its parent the factor is 0.25, or 0.5 if
        // the nearer one ignores parents.
        if (g->ignoreParentGroups) break;
    }
    return c;
}

bool Graphic::BlocksRaycasts() const {
    if (!OwnerPtr()) return true;
    for (const auto& ref : Lookups().groups) {
        const CanvasGroup* g = ref.Get();
        if (!g || !g->Enabled()) continue;
        // Tested before ignoreParentGroups: a group that turns raycasts off does so even when it
        // ignores its parents.
        if (!g->blocksRaycasts) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

bool Graphic::GetClipRect(Rect& worldClip) const {
    if (!OwnerPtr()) return false;
    ClipIntersection clip;
    for (const auto& ref : Lookups().masks) {
        const RectMask2D* mask = ref.Get();
        if (!mask || !mask->Enabled() || !mask->Owner().HasRectTransform()) continue;
        clip.Add(mask->WorldClipRect());
    }
    return clip.Get(worldClip);
}

// Purely geometric: raycastTarget and BlocksRaycasts() are not consulted here. The rect is tested
// in local space, so rotation and scale are respected, while the clip is tested in world space.
// Points exactly on an edge count as hits.
bool Graphic::Raycast(Vec2 worldPoint) const {
    const RectTransform* rect = GetRect();
    if (!rect) return false;
    const Affine2D& m = GetTransform().LocalToWorld();
    // A zero determinant, such as from a scale of 0 on one axis, leaves no inverse to map the
    // point back with.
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
    // Clearing the vectors keeps their capacity. The contents last only until the next graphic
    // draws, so nothing may hold on to them.
    static UiMesh mesh;
    return mesh;
}

// Rectangles that merely touch count as overlapping.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.xMin() <= b.xMax() && b.xMin() <= a.xMax() && a.yMin() <= b.yMax() &&
           b.yMin() <= a.yMax();
}
}  // namespace

void Graphic::Draw(DrawList& out) {
    Canvas* canvas = GetCanvas();
    if (!canvas || !canvas->IsActiveAndEnabled() || !GetRect()) return;
    // Comes before the clip rectangle, the culling test and the matrix are read, so that they see
    // the fitted canvas.
    canvas->EnsureFitted();
    const Color c = FinalColor();
    if (c.a <= 0) return;
    DrawList::State state;
    Rect clip;
    if (GetClipRect(clip)) {
        // An empty intersection of masks hides the graphic entirely.
        if (clip.width <= 0 || clip.height <= 0) return;
        // Rows of a long list scrolled out of view cost nothing.
        if (!Overlaps(clip, RectTransformUtility::WorldRect(Owner()))) return;
        state.clipped = true;
        state.clipWorld = clip;
    }
    UiMesh& mesh = ScratchMesh();
    mesh.Clear();
    PopulateMesh(mesh, ToColor32(c));
    // Emptiness is judged by indices, so vertices without triangles add nothing to the draw list.
    if (mesh.Empty()) return;
    state.texture = MainTexture();
    const Affine2D& m = GetTransform().LocalToWorld();
    const std::span<Vertex> target = out.Append(state, mesh.vertices.size(), mesh.indices);
    // Only positions change, from the rect's local space to world space; colour and uv are copied
    // as built.
    for (std::size_t i = 0; i < target.size(); ++i) {
        target[i] = mesh.vertices[i];
        target[i].position = m.Apply(mesh.vertices[i].position);
    }
}

}  // namespace engine
