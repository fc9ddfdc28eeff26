/*
 * Combines the settings of the canvas groups from an object up to its root. The static queries
 * walk the hierarchy on each call, while CanvasGroupCache keeps the groups it found and reads
 * their current settings at each query.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"

namespace engine {

namespace {
// Visits enabled groups, nearest first, until fn returns false or a group ignores its parents.
// Such a group also ends the visit for components listed after it on the same object.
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
    // The assignment is also the return value, so the walk ends at the first group that forbids
    // interaction.
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.interactable; });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const SceneObject& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts; });
    return allowed;
}

void CanvasGroupCache::Refresh(const SceneObject& object) const {
    if (stamp_.Matches(&object)) return;
    groups_.clear();
    // Disabled groups are collected too and skipped when asked, so switching one on or off needs
    // no new search.
    for (const SceneObject* o = &object; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (auto* g = dynamic_cast<CanvasGroup*>(c.get())) groups_.emplace_back(g);
    stamp_.Take(&object);
}

bool CanvasGroupCache::AllowsInteraction(const SceneObject& object) const {
    Refresh(object);
    for (const auto& ref : groups_) {
        const CanvasGroup* g = ref.Get();
        if (!g || !g->Enabled()) continue;
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

}  // namespace engine
