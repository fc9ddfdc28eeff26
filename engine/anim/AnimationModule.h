#pragma once
// The animation module: at FramePhase::Animation it advances every active, enabled Animator
// (in the order they were enabled), then simulates every active ParticleSystem.

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace engine {

class Animator;
class ParticleSystem;

class AnimationModule : public EngineModule {
public:
    void Register(Animator& animator);
    void Unregister(const Animator& animator);
    void Register(ParticleSystem& system);
    void Unregister(const ParticleSystem& system);

    // One animation phase (the installed system calls it with the frame's times).
    void Step(float deltaTime, float unscaledDeltaTime);

    int AnimatorCount() const;
    int ParticleSystemCount() const;

private:
    template <typename T>
    static void Compact(std::vector<Ref<T>>& list);
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<ParticleSystem>> particleSystems_;
    bool stepping_ = false;
};

void InstallAnimationModule(Engine& engine);

// The module of the current engine, or null (logged once) when it is not installed.
AnimationModule* FindAnimationModule();

}  // namespace engine
