/*
 * Turns requests made on a behaviour into lifecycle hooks or scheduler work. SetEnabled runs
 * Awake, OnEnable and OnDisable through the current engine, guarded by the same flags the engine's
 * activation code uses, so neither side repeats a hook the other has run. Sequences and delayed
 * calls live in the scheduler, with the behaviour as their owner. Adding work goes through
 * Engine::Current(), which throws when there is no engine; stopping, cancelling and querying then
 * do nothing or answer false.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SceneObject.h"

namespace engine {

Behaviour::~Behaviour() {
    if (Engine* e = Engine::CurrentOrNull()) e->GetScheduler().ForgetOwner(*this);
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Engine* engine = Engine::CurrentOrNull();
    // Without an engine or an owner only the flag changes; EnableBehaviour reads it when the
    // object is activated later.
    if (!engine || !OwnerPtr()) return;
    if (enabled) {
        if (Owner().ActiveInHierarchy() && !destroyed_) {
            if (!awoken_) {
                awoken_ = true;
                engine->RunHook(*this, "Awake", [this] { Awake(); });
            }
            // Awake may have called SetEnabled itself, so both flags are read again: if it
            // disabled the behaviour, enabled_ is now false and OnEnable is skipped.
            if (enabled_ && !enabledCalled_) {
                enabledCalled_ = true;
                engine->RunHook(*this, "OnEnable", [this] { OnEnable(); });
            }
        }
    } else if (enabledCalled_) {
        // Cleared before the hook, so an OnDisable that enables the behaviour again gets its
        // OnEnable.
        enabledCalled_ = false;
        engine->RunHook(*this, "OnDisable", [this] { OnDisable(); });
    }
}

bool Behaviour::IsActiveAndEnabled() const {
    // The object check matters while a subtree is being deactivated: siblings whose OnDisable
    // has not run yet already count as inactive.
    return enabledCalled_ && !destroyed_ && OwnerPtr() && Owner().ActiveInHierarchy();
}

bool Behaviour::CallOperation(std::string_view, const OpArg&) { return false; }
bool Behaviour::HasOperation(std::string_view) const { return false; }

SequenceHandle Behaviour::StartSequence(TimedSequence sequence) {
    // Only the object's state counts: a disabled behaviour on an active object may still start a
    // sequence. A refusal returns handle id 0, which tests as false.
    if (!OwnerPtr() || !Owner().ActiveInHierarchy() || destroyed_) {
        Log::Error("Sequence couldn't be started because the object '" +
                   (OwnerPtr() ? Owner().Path() : std::string("?")) + "' is inactive");
        return {};
    }
    return Engine::Current().GetScheduler().Start(*this, std::move(sequence));
}

void Behaviour::StopSequence(SequenceHandle handle) {
    if (Engine* e = Engine::CurrentOrNull()) e->GetScheduler().Stop(handle);
}

void Behaviour::StopAllSequences() {
    if (Engine* e = Engine::CurrentOrNull()) e->GetScheduler().StopAll(*this);
}

bool Behaviour::IsSequenceRunning(SequenceHandle handle) const {
    Engine* e = Engine::CurrentOrNull();
    return e && e->GetScheduler().IsRunning(handle);
}

void Behaviour::Invoke(const std::string& operation, float delaySeconds) {
    Engine::Current().GetScheduler().AddDelayedCall(*this, operation, delaySeconds, 0);
}

void Behaviour::InvokeRepeating(const std::string& operation, float delaySeconds,
                                float repeatSeconds) {
    // A zero or negative interval becomes 0, the value Invoke passes for a single call.
    Engine::Current().GetScheduler().AddDelayedCall(*this, operation, delaySeconds,
                                                    repeatSeconds > 0 ? repeatSeconds : 0);
}

void Behaviour::CancelInvoke(const std::string& operation) {
    if (Engine* e = Engine::CurrentOrNull()) e->GetScheduler().CancelDelayedCalls(*this, &operation);
}

void Behaviour::CancelInvoke() {
    if (Engine* e = Engine::CurrentOrNull()) e->GetScheduler().CancelDelayedCalls(*this, nullptr);
}

bool Behaviour::IsInvoking(const std::string& operation) const {
    Engine* e = Engine::CurrentOrNull();
    return e && e->GetScheduler().HasDelayedCall(*this, operation);
}

}  // namespace engine
