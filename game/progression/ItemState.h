#pragma once
// The lock kind of a selectable item button. The kind also decides how much experience and how
// many contest votes using the item gives.

#include "engine/core/Behaviour.h"

class ItemState : public engine::BehaviourOf<ItemState> {
public:
    enum class StateOfItemEnum { Normal = 0, Video = 1, Experience = 2, Reward = 3, Currency = 4 };

    StateOfItemEnum StateOfItem = StateOfItemEnum::Normal;
    int ExpLevelToUnlock = 0;
};
