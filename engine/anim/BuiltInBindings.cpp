// Bindings of the engine's own drawable components, registered before the first lookup.

#include "engine/anim/AnimationBindings.h"

namespace engine {

void RegisterBuiltInAnimationBindings() {}

}  // namespace engine
