#pragma once
// Fades and locks a whole UI subtree: its alpha multiplies every graphic below, `interactable`
// off makes every selectable below not interactable, `blocksRaycasts` off lets the pointer
// through. Groups multiply down the tree unless one ignores its parent groups.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/HierarchyStamp.h"

namespace engine {

class SceneObject;

class CanvasGroup : public BehaviourOf<CanvasGroup> {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What the enabled groups at and above an object say.
    static float CombinedAlpha(const SceneObject& object);
    static bool AllowsInteraction(const SceneObject& object);
    static bool AllowsRaycasts(const SceneObject& object);
};

// The groups at and above one object, found again only when the hierarchy changed (for what
// asks every frame).
class CanvasGroupCache {
public:
    bool AllowsInteraction(const SceneObject& object) const;

private:
    void Refresh(const SceneObject& object) const;
    mutable HierarchyStamp stamp_;
    mutable std::vector<Ref<CanvasGroup>> groups_;  // nearest first
};

}  // namespace engine
