/*
 * Holds the state and arithmetic that concrete layout groups share: which children take part, the
 * size totals per axis, and the conversion from a distance to the left or top edge into anchored
 * positions. While enabled, a group is registered with the UI module. The child list has to be
 * collected before sizes are worked out; the stored totals are then what parents and fitters read
 * through the size getters.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiModule.h"

namespace engine {

// Leaves out rectChildren_ and the totals: they describe the source's own children, so a copy
// starts empty and at zero until its first layout pass.
LayoutGroup::LayoutGroup(const LayoutGroup& other)
    : Behaviour(other),
      ILayoutElement(other),
      ILayoutController(other),
      padding(other.padding),
      childAlignment(other.childAlignment) {}

void LayoutGroup::OnEnable() {
    if (UiModule* module = FindUiModule()) module->RegisterLayout(*this);
}

void LayoutGroup::OnDisable() {
    if (Engine* e = Engine::CurrentOrNull())
        if (auto* module = e->GetModule<UiModule>()) module->UnregisterLayout(*this);
}

RectTransform& LayoutGroup::Rect() const {
    return Owner().AddRectTransform();
}

void LayoutGroup::CollectChildren() {
    rectChildren_.clear();
    for (const auto& child : Owner().Children()) {
        if (!child->ActiveSelf()) continue;
        RectTransform* rt = child->GetRectTransform();
        if (!rt || LayoutUtility::IgnoresLayout(*child)) continue;
        rectChildren_.push_back(rt);
    }
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible,
                                        int axis) {
    totalMin_[axis] = totalMin;
    totalPreferred_[axis] = totalPreferred;
    totalFlexible_[axis] = totalFlexible;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    const int a = static_cast<int>(childAlignment);
    // Needs the alignments numbered row by row, three to a row: value 5 is column 2, row 1, giving
    // 1 (right) on x and 0.5 (middle) on y.
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required =
        requiredSpaceWithoutPadding + (axis == 0 ? padding.Horizontal() : padding.Vertical());
    const float available = axis == 0 ? Rect().Size().x : Rect().Size().y;
    // Negative when the children don't fit, so right or bottom alignment overflows past the
    // opposite edge. Example: width 200, padding 10 + 10 and children needing 100 leave 80;
    // centred, they start at 10 + 40 = 50.
    const float surplus = available - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size,
                                    float scale) {
    // A child placed without a size keeps the size it has now, whatever its anchors were.
    if (size < 0) size = axis == 0 ? child.Size().x : child.Size().y;
    // Anchored at the parent's left (x) or top (y) edge.
    const float anchor = axis == 0 ? 0.0f : 1.0f;
    // With both anchors on the same edge, the size delta along the axis is the size itself, which
    // is what lets the code below write size straight into it.
    Vec2 amin = child.AnchorMin(), amax = child.AnchorMax();
    (axis == 0 ? amin.x : amin.y) = anchor;
    (axis == 0 ? amax.x : amax.y) = anchor;
    if (amin != child.AnchorMin() || amax != child.AnchorMax()) child.SetAnchors(amin, amax);
    Vec2 sd = child.SizeDelta();
    (axis == 0 ? sd.x : sd.y) = size;
    if (sd != child.SizeDelta()) child.SetSizeDelta(sd);
    const float s = axis == 0 ? sd.x : sd.y;
    const float pivot = axis == 0 ? child.Pivot().x : child.Pivot().y;
    Vec2 ap = child.AnchoredPosition();
    // The anchored position locates the pivot, not the edge. With pos 10 and pivot 0.5, a width of
    // 100 gives x = 60 and a height of 40 gives y = -30, as y points up while pos counts down.
    if (axis == 0)
        ap.x = pos + s * pivot * scale;
    else
        ap.y = -pos - s * (1 - pivot) * scale;
    if (ap != child.AnchoredPosition()) child.SetAnchoredPosition(ap);
}

}  // namespace engine
