#pragma once
// Rectangle layout of a UI object relative to its parent's rectangle: anchors (fractions of the
// parent), pivot (fraction of itself), size delta and anchored position, as UI toolkits of
// component engines define them. The object's local x/y follow from these values.

#include <array>

#include "engine/core/Math.h"

namespace engine {

class SceneObject;

class RectTransform {
public:
    explicit RectTransform(SceneObject& owner) : owner_(&owner) {}
    RectTransform(const RectTransform&) = delete;
    RectTransform& operator=(const RectTransform&) = delete;
    void CopyFrom(const RectTransform& other);

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 AnchoredPosition() const { return anchoredPosition_; }
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);

    // Edges relative to the anchors.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);

    // The rectangle in the object's own local space (origin at the pivot).
    Rect GetRect() const;
    Vec2 Size() const { return GetRect().size(); }
    enum class Axis { Horizontal = 0, Vertical = 1 };
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> GetLocalCorners() const;
    std::array<Vec3, 4> GetWorldCorners() const;

    // The parent's rectangle in the parent's local space (a zero rectangle when the parent has
    // no rect transform).
    Rect ParentRect() const;
    // Local x/y of the pivot implied by anchors and anchored position.
    Vec2 LocalPositionFromLayout() const;
    // Sets the anchored position so that the pivot lands at the given local x/y.
    void SetLocalPositionXY(Vec2 p);

    SceneObject& Owner() const { return *owner_; }

private:
    void Changed();
    SceneObject* owner_;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_;
    Vec2 sizeDelta_{100, 100};
};

}  // namespace engine
