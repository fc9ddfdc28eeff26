#pragma once
// Places the children one after another in a row (HorizontalLayoutGroup) or a column
// (VerticalLayoutGroup), `spacing` apart, inside the padded rect. With control-child-size on an
// axis, the children get sizes from their layout elements (minimum, preferred, and a share of
// what is left for flexible ones; force-expand makes every child flexible); otherwise they keep
// their size and only move.

#include "engine/ui/LayoutGroup.h"

namespace engine {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childScaleWidth = false;
    bool childScaleHeight = false;
    bool reverseArrangement = false;

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void ChildSizes(const RectTransform& child, int axis, bool controlSize, bool forceExpand,
                    float& min, float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup
    : public BehaviourOf<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

class VerticalLayoutGroup
    : public BehaviourOf<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};

}  // namespace engine
