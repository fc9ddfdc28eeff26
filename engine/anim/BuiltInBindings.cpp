// Bindings of the engine's own drawable components, registered before the first lookup:
// "SpriteRenderer" and "SpriteMeshInstance" colour channels ("color.r" .. "color.a").

#include "engine/anim/AnimationBindings.h"
#include "engine/render/SpriteMeshInstance.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

void RegisterBuiltInAnimationBindings() {
    AnimationBindings::RegisterColor<SpriteRenderer>(
        "SpriteRenderer", "color", [](const SpriteRenderer& r) { return r.color; },
        [](SpriteRenderer& r, Color c) { r.color = c; });
    AnimationBindings::RegisterColor<SpriteMeshInstance>(
        "SpriteMeshInstance", "color", [](const SpriteMeshInstance& r) { return r.color; },
        [](SpriteMeshInstance& r, Color c) { r.color = c; });
}

}  // namespace engine
