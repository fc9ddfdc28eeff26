/*
 * Measures and places children in a row or a column with one shared pair of routines, told apart
 * by isVertical. CalcAlongAxis turns the children's sizes into totals for an axis, and
 * SetChildrenAlongAxis compares those totals with the real size to share out the room. For each
 * axis the measuring must therefore come before the placing, and the horizontal measuring comes
 * first of all because it collects the children. Both routines take child sizes from ChildSizes,
 * which keeps the totals and the placement in agreement.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
// The minimum wins over the maximum when they cross.
float ClampMinFirst(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
}  // namespace

void HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, int axis,
                                                 bool controlSize, bool forceExpand, float& min,
                                                 float& preferred, float& flexible) const {
    // An uncontrolled child reports its current size as both minimum and preferred, so a shortage
    // of room does not reduce its slot.
    if (!controlSize) {
        min = axis == 0 ? child.Size().x : child.Size().y;
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child.Owner(), axis);
        preferred = LayoutUtility::GetPreferredSize(child.Owner(), axis);
        flexible = LayoutUtility::GetFlexibleSize(child.Owner(), axis);
    }
    // This applies to uncontrolled children too: their slot grows with the spare room even though
    // their own size stays.
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float combinedPadding = axis == 0 ? padding.Horizontal() : padding.Vertical();
    const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when the axis runs across the arrangement: the height of a row or the width of a
    // column.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    for (RectTransform* child : rectChildren_) {
        float min = 0, preferred = 0, flexible = 0;
        ChildSizes(*child, axis, controlSize, forceExpand, min, preferred, flexible);
        if (useScale) {
            const Vec3 s = child->Owner().GetTransform().LocalScale();
            const float k = axis == 0 ? s.x : s.y;
            min *= k, preferred *= k, flexible *= k;
        }
        if (alongOtherAxis) {
            // Across the arrangement the children overlap in extent, so the largest one decides
            // instead of the sum.
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    // The loop adds spacing after each child, so the last one is taken back: three children of 50
    // with spacing 10 sum to 180 and end at 170. An empty group added none.
    if (!alongOtherAxis && !rectChildren_.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    // Keeps the range between minimum and preferred from being negative when SetChildrenAlongAxis
    // interpolates over it.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const float size = axis == 0 ? Rect().Size().x : Rect().Size().y;
    const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float alignment = AlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const std::size_t n = rectChildren_.size();
    auto childAt = [&](std::size_t i) -> RectTransform& {
        // Only the visiting order is reversed; rectChildren_ itself is left as it is.
        return *rectChildren_[reverseArrangement ? n - 1 - i : i];
    };
    auto scaleOf = [&](const RectTransform& child) {
        if (!useScale) return 1.0f;
        const Vec3 s = child.Owner().GetTransform().LocalScale();
        return axis == 0 ? s.x : s.y;
    };
    if (alongOtherAxis) {
        const float inner = size - (axis == 0 ? padding.Horizontal() : padding.Vertical());
        for (std::size_t i = 0; i < n; ++i) {
            RectTransform& child = childAt(i);
            float min = 0, preferred = 0, flexible = 0;
            ChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
            const float k = scaleOf(child);
            // A flexible child may fill the inner size, others stop at their preferred size, and
            // neither goes below its minimum. With inner 200, minimum 50 and preferred 120 the
            // result is 200 or 120; with inner 30 it is 50, and the child overflows.
            const float required = ClampMinFirst(inner, min, flexible > 0 ? size : preferred);
            const float start = StartOffset(axis, required * k);
            if (controlSize) {
                SetChildAlongAxis(child, axis, start, required, k);
            } else {
                const float current = axis == 0 ? child.Size().x : child.Size().y;
                // The child keeps its size and is shifted inside its slot: a slot of 200, a child
                // of 120 and an alignment of 0.5 move it by 40.
                SetChildAlongAxis(child, axis, start + (required - current) * alignment, -1, k);
            }
        }
        return;
    }
    float pos = axis == 0 ? padding.left : padding.top;
    float flexibleMultiplier = 0;
    const float surplus = size - TotalPreferredSize(axis);
    // Spare room moves the whole block by the alignment if nothing is flexible; otherwise it is
    // divided per unit of flexibility. A surplus of 90 over a total of 3 gives 30 per unit, so a
    // child with flexible 2 grows by 60.
    if (surplus > 0) {
        if (TotalFlexibleSize(axis) == 0)
            pos = StartOffset(axis, TotalPreferredSize(axis) -
                                        (axis == 0 ? padding.Horizontal() : padding.Vertical()));
        else if (TotalFlexibleSize(axis) > 0)
            flexibleMultiplier = surplus / TotalFlexibleSize(axis);
    }
    float minMaxLerp = 0;
    // Between the two totals all children sit at the same fraction of their own range: totals of
    // 100 and 200 in a size of 150 give 0.5. Equal totals are skipped to avoid dividing by zero.
    if (TotalMinSize(axis) != TotalPreferredSize(axis))
        minMaxLerp =
            Clamp01((size - TotalMinSize(axis)) / (TotalPreferredSize(axis) - TotalMinSize(axis)));
    for (std::size_t i = 0; i < n; ++i) {
        RectTransform& child = childAt(i);
        float min = 0, preferred = 0, flexible = 0;
        ChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
        const float k = scaleOf(child);
        const float childSize =
            LerpUnclamped(min, preferred, minMaxLerp) + flexible * flexibleMultiplier;
        if (controlSize) {
            SetChildAlongAxis(child, axis, pos, childSize, k);
        } else {
            const float current = axis == 0 ? child.Size().x : child.Size().y;
            SetChildAlongAxis(child, axis, pos + (childSize - current) * alignment, -1, k);
        }
        // childSize is unscaled, while the totals were summed with scale, so the step has to apply
        // k: a child of 100 at scale 0.5 with spacing 10 advances by 60.
        pos += childSize * k + spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    CollectChildren();
    CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1, false);
}
void HorizontalLayoutGroup::SetLayoutHorizontal() {
    SetChildrenAlongAxis(0, false);
}
void HorizontalLayoutGroup::SetLayoutVertical() {
    SetChildrenAlongAxis(1, false);
}

// Axis 0 runs across a column, so the width asked for comes from the widest child, where
// HorizontalLayoutGroup adds the widths up.
void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    CollectChildren();
    CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1, true);
}
void VerticalLayoutGroup::SetLayoutHorizontal() {
    SetChildrenAlongAxis(0, true);
}
void VerticalLayoutGroup::SetLayoutVertical() {
    SetChildrenAlongAxis(1, true);
}

}  // namespace engine
