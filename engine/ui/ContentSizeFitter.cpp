/*
 * Sets its object's width or height to the minimum or preferred size reported by LayoutUtility,
 * one axis at a time. It is registered with the UI module as a layout while enabled, and an
 * unconstrained axis is left alone.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiModule.h"

namespace engine {

void ContentSizeFitter::OnEnable() {
    if (UiModule* module = FindUiModule()) module->RegisterLayout(*this);
}

void ContentSizeFitter::OnDisable() {
    if (Engine* e = Engine::CurrentOrNull())
        if (auto* module = e->GetModule<UiModule>()) module->UnregisterLayout(*this);
}

void ContentSizeFitter::Fit(int axis) {
    const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) return;
    RectTransform& rect = Owner().AddRectTransform();
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(Owner(), axis)
                                                : LayoutUtility::GetPreferredSize(Owner(), axis);
    const float now = axis == 0 ? rect.Size().x : rect.Size().y;
    // Setting an equal size would mark the UI for recomputation with nothing changed.
    if (now != size)
        rect.SetSizeWithCurrentAnchors(
            axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

}  // namespace engine
