#pragma once
// The loading cover every stage scene has under its canvas: "LoadingMenu/LoadingHolder/
// AnimationHolder", whose animator has "LoadingGameplayArriving" (curtains close, then the
// transition scene loads) and "LoadingGameplayDeparting" (curtains open, then the cover hides).

#include "engine/core/SceneObject.h"

namespace content {

// Adds the cover under `canvas`. `staticCover`: a cover that stays closed and has no events
// (the transition scene shows it while it waits).
engine::SceneObject& AddLoadingCover(engine::SceneObject& canvas, bool staticCover = false);

}  // namespace content
