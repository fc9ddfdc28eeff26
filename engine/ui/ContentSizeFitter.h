#pragma once
// Sizes its own object to what its layout elements ask for (a layout group's children, a
// text's lines), per axis: the minimum or the preferred size. Common on a scroll view's content.

#include "engine/ui/LayoutGroup.h"

namespace engine {

class ContentSizeFitter : public BehaviourOf<ContentSizeFitter>, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void OnEnable() override;
    void OnDisable() override;
    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

private:
    void Fit(int axis);
};

}  // namespace engine
