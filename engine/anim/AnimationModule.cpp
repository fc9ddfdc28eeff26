/*
 * Advances the registered animators and then the particle systems once per frame, through a system
 * installed in the engine's Animation phase. Components can register or unregister while a step is
 * running, for example from an animation event, so the lists must keep their positions during the
 * walk. Unregistering then only empties a slot, new entries go to the end, and Step removes the
 * empty slots when it has finished.
 */
#include "engine/anim/AnimationModule.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/time/FrameClock.h"

namespace engine {

// Shifts the remaining references down in order, so it must not run while Step is walking a list
// by index.
template <typename T>
void AnimationModule::Compact(std::vector<Ref<T>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return !r; }),
               list.end());
}

// Registering twice has no effect; a second entry would advance the animator twice per frame.
void AnimationModule::Register(Animator& animator) {
    for (const auto& a : animators_)
        if (a.Get() == &animator) return;
    animators_.emplace_back(&animator);
}

void AnimationModule::Unregister(const Animator& animator) {
    // Cleared, not erased: the list may be walked right now.
    for (auto& a : animators_)
        if (a.Get() == &animator) a.Reset();
    if (!stepping_) Compact(animators_);
}

void AnimationModule::Register(ParticleSystem& system) {
    for (const auto& p : particleSystems_)
        if (p.Get() == &system) return;
    particleSystems_.emplace_back(&system);
}

void AnimationModule::Unregister(const ParticleSystem& system) {
    for (auto& p : particleSystems_)
        if (p.Get() == &system) p.Reset();
    if (!stepping_) Compact(particleSystems_);
}

void AnimationModule::Step(float deltaTime, float unscaledDeltaTime) {
    stepping_ = true;
    // Objects enabled during the step (by an event, say) start moving at the next one.
    const std::size_t animatorCount = animators_.size();
    // Walks by index because a registration during Advance can reallocate the vector and
    // invalidate iterators.
    for (std::size_t i = 0; i < animatorCount && i < animators_.size(); ++i) {
        Animator* a = animators_[i].Get();
        if (!a || !a->IsActiveAndEnabled()) continue;
        a->Advance(a->unscaledTime ? unscaledDeltaTime : deltaTime);
    }
    // Counted after the animators have run, so a particle system registered by one of them is
    // simulated in this same step. One registered while systems are being simulated waits for the
    // next.
    const std::size_t systemCount = particleSystems_.size();
    for (std::size_t i = 0; i < systemCount && i < particleSystems_.size(); ++i) {
        ParticleSystem* p = particleSystems_[i].Get();
        if (!p || !p->IsActiveAndEnabled()) continue;
        p->Simulate(p->unscaledTime ? unscaledDeltaTime : deltaTime);
    }
    stepping_ = false;
    Compact(animators_);
    Compact(particleSystems_);
}

// Counts live references instead of taking the size, since emptied slots can remain until a step
// ends.
int AnimationModule::AnimatorCount() const {
    return static_cast<int>(std::count_if(animators_.begin(), animators_.end(),
                                          [](const Ref<Animator>& r) { return r.IsAlive(); }));
}

int AnimationModule::ParticleSystemCount() const {
    return static_cast<int>(
        std::count_if(particleSystems_.begin(), particleSystems_.end(),
                      [](const Ref<ParticleSystem>& r) { return r.IsAlive(); }));
}

void InstallAnimationModule(Engine& engine) {
    // A second install must stop here, or another system would be added and everything would
    // advance twice per frame.
    if (engine.GetModule<AnimationModule>()) return;
    AnimationModule& module = engine.InstallModule(std::make_unique<AnimationModule>());
    // The callback holds references to the engine and the module, so both must outlive it.
    engine.AddSystem(FramePhase::Animation, "Animation", [&engine, &module] {
        module.Step(engine.Clock().DeltaTime(), engine.Clock().UnscaledDeltaTime());
    });
}

// Returns null when there is no current engine or the module is not installed, so callers must
// check the result. The static flag limits the warning to one per run of the program.
AnimationModule* FindAnimationModule() {
    Engine* engine = Engine::CurrentOrNull();
    AnimationModule* module = engine ? engine->GetModule<AnimationModule>() : nullptr;
    if (!module) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::Warning(
                "The animation module is not installed: animators and particle effects stand "
                "still");
        }
    }
    return module;
}

}  // namespace engine
