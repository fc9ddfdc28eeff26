#pragma once
// Fades and locks a whole UI subtree: its alpha multiplies every graphic below, `interactable`
// off makes every selectable below not interactable, `blocksRaycasts` off lets the pointer
// through. Groups multiply down the tree unless one ignores its parent groups.

#include "engine/core/Behaviour.h"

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

}  // namespace engine
