#pragma once
// The level-up pop-up. What the shell needs of it: whether it is showing, so a scene change
// requested meanwhile waits for it to be closed.

#include "engine/core/Behaviour.h"

class PopUpLevelUp : public engine::BehaviourOf<PopUpLevelUp> {
public:
    bool popUpLevelUpShown = false;
    void OnDisable() override { popUpLevelUpShown = false; }
};
