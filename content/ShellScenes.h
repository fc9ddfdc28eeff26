#pragma once
// The launch road and the shared stage layout: the intro (which also carries the objects that
// survive every scene change), "Splash", "Transition", and the stage scenes' canvas layout.

#include <functional>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace content {

inline constexpr const char* kIntroScene = "Intro";

void RegisterShellScenes(engine::SceneManager& scenes);

// Camera and "Canvas" with its menu controller, "PopUps" (with the level-up pop-up's
// "AnimationHolder/Body/ButtonExit") and the loading cover. Returns the canvas; the stage adds
// its own holders between the background and the pop-ups (AddStageContent places them).
engine::SceneObject& BuildStageLayout(engine::Scene& scene, const std::string& title);
// The holder for a stage's own content, kept below the pop-ups and the cover.
engine::SceneObject& StageContent(engine::SceneObject& canvas);

}  // namespace content
