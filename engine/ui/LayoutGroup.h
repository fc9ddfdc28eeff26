#pragma once
// Base of the layout groups: they place (and may size) the active rect children of their object
// that don't ignore layout, inside the object's rect less the padding, by the child alignment.
// Layout runs every frame at FramePhase::Layout for every enabled group and fitter (children's
// sizes first, then positions from the top down, width before height), and on demand through
// LayoutRebuilder::ForceRebuildLayoutImmediate. Children are anchored to the top-left corner of
// their parent as they are placed.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class RectTransform;
class SceneObject;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
};

// What the layout pass calls on groups and fitters.
struct ILayoutController {
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};
// A controller that sizes its own object (fitters) rather than its children.
struct ILayoutSelfController : ILayoutController {};

class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutController {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    void OnEnable() override;
    void OnDisable() override;

    // The sizes the group needs for its children (what a fitter on it reads).
    float MinWidth() const override { return totalMin_[0]; }
    float PreferredWidth() const override { return totalPreferred_[0]; }
    float FlexibleWidth() const override { return totalFlexible_[0]; }
    float MinHeight() const override { return totalMin_[1]; }
    float PreferredHeight() const override { return totalPreferred_[1]; }
    float FlexibleHeight() const override { return totalFlexible_[1]; }

    // The children it lays out (collected at the start of each horizontal pass).
    const std::vector<RectTransform*>& RectChildren() const { return rectChildren_; }

protected:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup& other);
    void CollectChildren();
    RectTransform& Rect() const;
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    float TotalMinSize(int axis) const { return totalMin_[axis]; }
    float TotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
    float TotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
    // 0 (left / top) .. 1 (right / bottom) along an axis from the child alignment.
    float AlignmentOnAxis(int axis) const;
    // Where children needing `requiredSpaceWithoutPadding` start along an axis.
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // Places a child from its parent's left (axis 0) or top (axis 1) edge; sets its size too
    // when size >= 0. Only values that change are written.
    // With useScale the child's scale along the axis counts (pos and size stay unscaled).
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size = -1,
                                  float scale = 1);

    std::vector<RectTransform*> rectChildren_;  // valid during one layout pass

private:
    float totalMin_[2] = {0, 0};
    float totalPreferred_[2] = {0, 0};
    float totalFlexible_[2] = {0, 0};
};

}  // namespace engine
