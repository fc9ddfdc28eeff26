#pragma once
// Sizes that layout groups and content size fitters read from a UI object: each component
// implementing ILayoutElement offers minimum, preferred and flexible sizes per axis (a negative
// value offers nothing); the one with the highest priority wins, the largest value among equals.
// LayoutElement overrides them by hand and can take its object out of its parent's layout.

#include "engine/core/Behaviour.h"

namespace engine {

class SceneObject;

struct ILayoutElement {
    virtual ~ILayoutElement() = default;
    // Called children first before the sizes of an axis are read.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float MinWidth() const { return 0; }
    virtual float PreferredWidth() const { return 0; }
    virtual float FlexibleWidth() const { return -1; }
    virtual float MinHeight() const { return 0; }
    virtual float PreferredHeight() const { return 0; }
    virtual float FlexibleHeight() const { return -1; }
    virtual int LayoutPriority() const { return 0; }
};

class LayoutElement : public BehaviourOf<LayoutElement>, public ILayoutElement {
public:
    bool ignoreLayout = false;
    float minWidth = -1;
    float minHeight = -1;
    float preferredWidth = -1;
    float preferredHeight = -1;
    float flexibleWidth = -1;
    float flexibleHeight = -1;
    int layoutPriority = 1;

    float MinWidth() const override { return minWidth; }
    float PreferredWidth() const override { return preferredWidth; }
    float FlexibleWidth() const override { return flexibleWidth; }
    float MinHeight() const override { return minHeight; }
    float PreferredHeight() const override { return preferredHeight; }
    float FlexibleHeight() const override { return flexibleHeight; }
    int LayoutPriority() const override { return layoutPriority; }
};

namespace LayoutUtility {
// axis 0: width, 1: height.
float GetMinSize(const SceneObject& object, int axis);
float GetPreferredSize(const SceneObject& object, int axis);  // at least the minimum
float GetFlexibleSize(const SceneObject& object, int axis);
// An enabled LayoutElement with ignoreLayout takes the object out of its parent's layout.
bool IgnoresLayout(const SceneObject& object);
}  // namespace LayoutUtility

}  // namespace engine
