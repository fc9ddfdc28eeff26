#pragma once
// The state machine asset an Animator runs: parameters (bool, int, float, trigger) with their
// defaults, and layers of named states, each playing a clip, joined by transitions with
// conditions. Built in code by the content and shared by every animator that uses it.
//
//   auto popUp = std::make_shared<AnimatorController>("PopUp");
//   popUp->AddBool("IsOpen", false);
//   auto& base = popUp->AddLayer("Base Layer");
//   base.AddState("Closed", closedClip);
//   base.AddState("Open", openClip);
//   base.AddTransition("Closed", "Open").If("IsOpen");
//   base.AddTransition("Open", "Closed").IfNot("IsOpen");

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

class AnimatorController;

enum class ParameterType { Bool, Int, Float, Trigger };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
    bool defaultBool = false;
    int defaultInt = 0;
    float defaultFloat = 0;
};

enum class ConditionMode { If, IfNot, Equals, NotEqual, Greater, Less };

struct AnimatorCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;  // ints compare as ints
};

struct AnimatorState {
    explicit AnimatorState(std::string stateName, AnimationClipPtr stateClip)
        : name(std::move(stateName)), clip(std::move(stateClip)) {}
    const std::string name;
    AnimationClipPtr clip;  // none: the state drives nothing (a rest state)
    float speed = 1;
    std::optional<bool> loop;  // unset: the clip's own loop flag

    bool Loops() const { return loop.value_or(clip && clip->loop); }
    // Seconds of one pass: the clip's length (at least one frame); 1 for a state without a clip.
    float Length() const;
};

struct AnimatorTransition {
    std::string from;  // empty for an any-state transition
    std::string to;
    bool fromAnyState = false;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;                // normalised
    float duration = 0;                // blends are instant; kept for the content's record
    float offset = 0;                  // normalised time the destination starts at
    bool canTransitionToSelf = false;  // any-state transitions only

    // Builder calls; each returns the transition.
    AnimatorTransition& If(std::string parameter);  // bool true, or trigger set
    AnimatorTransition& IfNot(std::string parameter);
    AnimatorTransition& When(std::string parameter, bool value) {
        return value ? If(std::move(parameter)) : IfNot(std::move(parameter));
    }
    AnimatorTransition& Equals(std::string parameter, int value);
    AnimatorTransition& NotEqual(std::string parameter, int value);
    AnimatorTransition& Greater(std::string parameter, float value);
    AnimatorTransition& Less(std::string parameter, float value);
    AnimatorTransition& ExitTime(float normalised);
    AnimatorTransition& Duration(float seconds);
    AnimatorTransition& Offset(float normalised);
    AnimatorTransition& ToSelf(bool allowed = true);

private:
    friend class AnimatorLayer;
    AnimatorTransition& Changed();
    AnimatorController* owner_ = nullptr;
};

class AnimatorLayer {
public:
    AnimatorLayer(AnimatorController& owner, std::string name)
        : owner_(&owner), name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

    // The first state added is the default unless SetDefaultState says otherwise.
    AnimatorState& AddState(std::string name, AnimationClipPtr clip = nullptr);
    AnimatorLayer& SetDefaultState(std::string name);
    AnimatorTransition& AddTransition(std::string from, std::string to);
    AnimatorTransition& AddAnyStateTransition(std::string to);

    const std::deque<AnimatorState>& States() const { return states_; }
    const std::deque<AnimatorTransition>& Transitions() const { return transitions_; }
    const std::string& DefaultStateName() const { return defaultState_; }
    // -1 when the layer has no state of that name.
    int FindState(std::string_view name) const;
    int DefaultState() const;

private:
    AnimatorController* owner_;
    std::string name_;
    std::string defaultState_;
    std::deque<AnimatorState> states_;  // deques: references handed out stay valid
    std::deque<AnimatorTransition> transitions_;
};

class AnimatorController {
public:
    explicit AnimatorController(std::string name = "Controller") : name_(std::move(name)) {}
    AnimatorController(const AnimatorController&) = delete;
    AnimatorController& operator=(const AnimatorController&) = delete;

    // A controller of one layer with one state per clip, named after the clips; the first is
    // the default. Enough for objects that are only told what to play.
    static std::shared_ptr<AnimatorController> FromClips(std::string name,
                                                         std::vector<AnimationClipPtr> clips);

    const std::string& Name() const { return name_; }

    AnimatorController& AddBool(std::string name, bool defaultValue = false);
    AnimatorController& AddInt(std::string name, int defaultValue = 0);
    AnimatorController& AddFloat(std::string name, float defaultValue = 0);
    AnimatorController& AddTrigger(std::string name);
    const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
    int FindParameter(std::string_view name) const;

    AnimatorLayer& AddLayer(std::string name);
    int LayerCount() const { return static_cast<int>(layers_.size()); }
    AnimatorLayer& Layer(int index) { return layers_.at(static_cast<std::size_t>(index)); }
    const AnimatorLayer& Layer(int index) const {
        return layers_.at(static_cast<std::size_t>(index));
    }
    int FindLayer(std::string_view name) const;

    // Bumped by every structural change; animators rebuild their runtime state when it moves.
    std::uint64_t Revision() const { return revision_; }

    // Transitions resolved to indices, made once per revision (problems are logged then).
    struct CompiledCondition {
        int parameter = -1;
        ParameterType type = ParameterType::Bool;
        ConditionMode mode = ConditionMode::If;
        float threshold = 0;
    };
    struct CompiledTransition {
        int from = -1;  // -1: any state
        int to = -1;
        const AnimatorTransition* source = nullptr;
        std::vector<CompiledCondition> conditions;
        bool valid = false;
    };
    struct CompiledLayer {
        std::vector<CompiledTransition> anyState;
        std::vector<std::vector<CompiledTransition>> byState;
    };
    const std::vector<CompiledLayer>& Compiled() const;

private:
    friend class AnimatorLayer;
    friend struct AnimatorTransition;
    void Touch() { ++revision_; }
    AnimatorController& AddParameter(AnimatorParameter p);

    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::deque<AnimatorLayer> layers_;
    std::uint64_t revision_ = 1;
    mutable std::uint64_t compiledRevision_ = 0;
    mutable std::vector<CompiledLayer> compiled_;
};

using AnimatorControllerPtr = std::shared_ptr<AnimatorController>;

}  // namespace engine
