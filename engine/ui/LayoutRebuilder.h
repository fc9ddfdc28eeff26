#pragma once
// Runs the layout of groups and fitters: the sizes each group needs are worked out children
// first, then every fitter sizes its object and every group places its children from the top
// down; the width before the height (a text's height depends on its width).

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

class SceneObject;

class LayoutRebuilder {
public:
    // Lays out the subtree at once (after children were added, before reading sizes).
    static void ForceRebuildLayoutImmediate(SceneObject& root);
    // The per-frame pass over the registered controllers.
    static void Run(const std::vector<Ref<Behaviour>>& controllers);
};

}  // namespace engine
