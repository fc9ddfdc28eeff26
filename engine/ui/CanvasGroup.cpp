#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"

namespace engine {

namespace {
template <typename Fn>
void ForEachGroup(const SceneObject& object, Fn&& fn) {
    for (const SceneObject* o = &object; o; o = o->Parent())
        for (const auto& c : o->Components()) {
            auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            if (!g || !g->Enabled()) continue;
            if (!fn(*g) || g->ignoreParentGroups) return;
        }
}
}  // namespace

float CanvasGroup::CombinedAlpha(const SceneObject& object) {
    float a = 1;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.interactable; });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const SceneObject& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts; });
    return allowed;
}

}  // namespace engine
