#pragma once
// Stand-ins for the home screen and the stage scenes until each is built: the shared stage
// layout, a title, and a button that walks the game's road through the loading cover.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/scene/SceneManager.h"

namespace content {

// The next step of a game's road from this scene, for the girl being styled.
class RoadPlaceholder : public engine::BehaviourOf<RoadPlaceholder> {
public:
    std::string stage;  // this scene's name
    void Next();
    static void DeclareOperations(engine::OperationTable<RoadPlaceholder>& ops);
};

// Registers only the scenes that have no real builder yet.
void RegisterPlaceholderStages(engine::SceneManager& scenes);

}  // namespace content
