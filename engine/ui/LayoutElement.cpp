/*
 * Answers layout questions about an object by asking its components that implement ILayoutElement.
 * The three size queries choose an axis getter and leave the choice between components to
 * Property.
 */
#include "engine/ui/LayoutElement.h"

#include <algorithm>
#include <climits>

#include "engine/core/SceneObject.h"

namespace engine::LayoutUtility {

namespace {
// The highest priority with a usable value wins, and ties go to the larger value. Priority 0
// offering 50 and 80 against priority 1 offering 30 gives 30.
template <typename Get>
float Property(const SceneObject& object, float fallback, Get&& get) {
    float value = fallback;
    int best = INT_MIN;
    for (const auto& c : object.Components()) {
        auto* b = dynamic_cast<const Behaviour*>(c.get());
        auto* element = dynamic_cast<const ILayoutElement*>(c.get());
        if (!element || (b && !b->Enabled())) continue;
        const int priority = element->LayoutPriority();
        if (priority < best) continue;
        const float v = get(*element);
        // A negative value means no opinion. Skipping it before best is raised lets a lower
        // priority still supply the value.
        if (v < 0) continue;
        if (priority > best) {
            value = v;
            best = priority;
        } else if (v > value) {
            value = v;
        }
    }
    return value;
}
}  // namespace

float GetMinSize(const SceneObject& object, int axis) {
    return axis == 0 ? Property(object, 0, [](const ILayoutElement& e) { return e.MinWidth(); })
                     : Property(object, 0, [](const ILayoutElement& e) { return e.MinHeight(); });
}

float GetPreferredSize(const SceneObject& object, int axis) {
    const float preferred =
        axis == 0
            ? Property(object, 0, [](const ILayoutElement& e) { return e.PreferredWidth(); })
            : Property(object, 0, [](const ILayoutElement& e) { return e.PreferredHeight(); });
    // Preferred is never below minimum: a minimum of 80 with a preferred of 50 gives 80.
    return std::max(GetMinSize(object, axis), preferred);
}

float GetFlexibleSize(const SceneObject& object, int axis) {
    return axis == 0
               ? Property(object, 0, [](const ILayoutElement& e) { return e.FlexibleWidth(); })
               : Property(object, 0, [](const ILayoutElement& e) { return e.FlexibleHeight(); });
}

bool IgnoresLayout(const SceneObject& object) {
    const LayoutElement* e = object.GetComponent<LayoutElement>();
    // A disabled LayoutElement loses its say here, as it does in Property.
    return e && e->Enabled() && e->ignoreLayout;
}

}  // namespace engine::LayoutUtility
