#pragma once
// Base of everything the UI draws. A graphic fills its object's rect (a rect transform is added
// when missing), takes its sorting from its canvas, is drawn in hierarchy order inside the
// canvas, is clipped by RectMask2D above it, fades with canvas groups, and takes pointer hits
// when `raycastTarget` is on. Subclasses build their geometry in the rect's local space.

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/ui/HierarchyStamp.h"

namespace engine {

class Canvas;
class CanvasGroup;
class RectMask2D;
class RectTransform;

// Triangles in a graphic's local space (the rect's coordinates, origin at the pivot).
struct UiMesh {
    std::vector<Vertex> vertices;
    std::vector<int> indices;

    void Clear();
    int AddVertex(Vec2 position, Vec2 uv, Color32 color);
    void AddTriangle(int a, int b, int c);
    // Corners bl, tl, tr, br of the rects.
    void AddQuad(Rect position, Rect uv, Color32 color);
    bool Empty() const { return indices.empty(); }
};

class Graphic : public Renderer {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    // The nearest canvas at or above this object (null outside a canvas: not drawn, not hit).
    Canvas* GetCanvas() const;
    RectTransform* GetRect() const;

    int SortingLayerIndex() const override;
    int SortingOrder() const override;
    void Draw(DrawList& out) override;

    // The geometry in local space with the given vertex colour.
    virtual void PopulateMesh(UiMesh& mesh, Color32 vertexColor) = 0;
    virtual const Texture* MainTexture() const { return nullptr; }
    // The size that shows the content at its own resolution (sprite or texture pixels).
    virtual void SetNativeSize() {}

    // Whether a world point hits this graphic: inside its rect and every clip above it.
    virtual bool Raycast(Vec2 worldPoint) const;
    // The world clip rectangle from the masks above; false when nothing clips.
    bool GetClipRect(Rect& worldClip) const;

    // Tinting (selectables' transitions): the tint multiplies `color`, fading over `duration`.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale = true,
                        bool useAlpha = true);
    Color TintColor() const;
    // color × tint × canvas-group alpha.
    Color FinalColor() const;
    // No canvas group above turns raycasts off.
    bool BlocksRaycasts() const;

    ~Graphic() override;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
    void OnAttached() override;

private:
    // What the graphic finds above itself, looked up again when the hierarchy changed.
    struct Lookup {
        HierarchyStamp stamp;
        Ref<Canvas> canvas;
        std::vector<Ref<CanvasGroup>> groups;  // nearest first
        std::vector<Ref<RectMask2D>> masks;
    };
    const Lookup& Lookups() const;
    double Now() const;
    mutable Lookup lookup_;
    Color tintFrom_ = Color::White();
    Color tintTo_ = Color::White();
    double tintStart_ = 0;
    float tintDuration_ = 0;
    bool tintUnscaled_ = true;
};

}  // namespace engine
