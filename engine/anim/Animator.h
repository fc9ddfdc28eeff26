#pragma once
// Runs an AnimatorController on a scene object: each frame (at the animation phase) every layer
// takes at most one transition, advances its state's time, writes its clip's curves onto the
// objects below (later layers override earlier ones for the same property) and fires the clip
// events crossed in the step, in time order, as operations by name on this object.
//
// Conventions:
// - Play(state, layer = -1, normalizedTime = kKeepTime): layer -1 is the first layer that has
//   the state. Without a time, playing the state the layer is already in changes nothing;
//   otherwise the state starts at 0. With a time, it (re)starts there. The change shows in the
//   state info at once and is played from that time at the next animation step, which fires
//   events lying exactly at the starting time too.
// - Time since a state started keeps growing: the normalised time's whole part counts passes
//   (a non-looping clip holds its last frame past 1). Negative speeds play backwards, without
//   events.
// - Transitions are instant. Any-state transitions are tested before the current state's, and
//   do not re-enter the current state unless allowed (ToSelf). A transition's triggers are
//   consumed when it fires; a trigger nothing uses stays set until ResetTrigger.
// - Properties a new state does not animate keep their last values.
// - Disabling or deactivating the animator resets parameters and layers to their defaults
//   unless keepStateOnDisable is set.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

struct FloatBinding;

struct AnimatorStateInfo {
    std::string name;  // empty when the layer has no state
    int layer = 0;
    float normalizedTime = 0;
    float length = 0;  // seconds of one pass of the clip
    float speed = 1;   // the state's speed
    bool loop = false;
    bool IsName(std::string_view stateName) const { return !name.empty() && name == stateName; }
};

class Animator : public BehaviourOf<Animator> {
public:
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    Animator() = default;
    explicit Animator(AnimatorControllerPtr controller) : controller_(std::move(controller)) {}
    // A copy shares the controller and starts from its defaults.
    Animator(const Animator& other);

    void SetController(AnimatorControllerPtr controller);
    const AnimatorControllerPtr& Controller() const { return controller_; }

    float speed = 1;
    bool unscaledTime = false;  // advance by real time (ignores the time scale)
    bool keepStateOnDisable = false;

    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    bool HasState(int layer, std::string_view stateName) const;
    int LayerCount() const;
    int GetLayerIndex(std::string_view layerName) const;  // -1 when unknown

    // One step of the given (already scaled) seconds; the animation module calls it each frame.
    void Advance(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct ParamValue {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct TrackTarget {
        Ref<SceneObject> object;
        Ref<Component> component;
        const FloatBinding* binding = nullptr;
        // No binding is registered for the property: skipped for the rest of the state. Missing
        // objects and components are looked for again each step (parts of a rig may be added
        // after its animation started).
        bool unbindable = false;
        bool reported = false;  // its absence is logged (once per clip and path)
    };
    struct LayerRuntime {
        int state = -1;
        double time = 0;  // seconds since the state started, times its speed
        bool startInclusive = true;
        std::uint32_t serial = 0;  // changes with every state entry
        bool targetsStale = true;
        std::vector<TrackTarget> targets;
    };
    struct PendingEvent;

    void EnsureBound() const;
    void Rebuild() const;
    void ResetToDefaults() const;
    void EnterState(LayerRuntime& layer, int state, float normalizedTime) const;
    void TakeTransition(int layerIndex);
    bool Passes(const AnimatorController::CompiledTransition& t, const LayerRuntime& layer,
                const AnimatorState& state) const;
    void CollectEvents(int layerIndex, double previous, double next, bool inclusive,
                       std::vector<PendingEvent>& out);
    enum class PoseResult { Done, Gone, Rebuilt };
    bool ApplyPose();  // false when the animator is gone
    PoseResult ApplyLayer(std::size_t layerIndex);
    void WriteValue(TrackTarget& target, const AnimationTrack& track, const AnimationClip& clip,
                    float value);
    bool Resolve(TrackTarget& target, const AnimationTrack& track, const AnimationClip& clip);
    void FireEvents(std::vector<PendingEvent>& pending);
    int ParameterIndex(std::string_view name, ParameterType wanted, const char* what) const;
    void WarnOnce(const std::string& key, const std::string& line) const;
    std::string Where() const;

    AnimatorControllerPtr controller_;
    // Runtime state, rebuilt from the controller when it changes (mutable: reads bind lazily).
    mutable const AnimatorController* bound_ = nullptr;
    mutable std::uint64_t boundRevision_ = 0;
    mutable std::vector<ParamValue> params_;
    mutable std::vector<LayerRuntime> layers_;
    mutable std::vector<std::string> warned_;
};

}  // namespace engine
