/*
 * Builds a layered state machine from names and turns it into index tables for playback. The
 * builder calls store states, transitions and conditions and bump the controller's revision
 * through Touch, so a transition may name a state or parameter that is added later. Compiled()
 * then resolves the names, logs those that do not resolve, and caches the tables until the
 * revision moves. Layers and transitions point back to their controller with a raw pointer, so the
 * controller must outlive any reference it hands out.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

float AnimatorState::Length() const {
    if (!clip) return 1;
    // The inner max keeps the divisor at 1 or more, so a frame rate of 0 gives a floor of one
    // second rather than a division by zero. A clip of length 0 at 25 frames per second yields
    // 0.04.
    return std::max(clip->Length(), 1.0f / std::max(1.0f, clip->frameRate));
}

// --- Transitions ------------------------------------------------------------------------------

AnimatorTransition& AnimatorTransition::Changed() {
    // A transition that was not made by a layer has no owner; it can still be edited, with no
    // revision to bump.
    if (owner_) owner_->Touch();
    return *this;
}

AnimatorTransition& AnimatorTransition::If(std::string parameter) {
    conditions.push_back({std::move(parameter), ConditionMode::If, 0});
    return Changed();
}
AnimatorTransition& AnimatorTransition::IfNot(std::string parameter) {
    conditions.push_back({std::move(parameter), ConditionMode::IfNot, 0});
    return Changed();
}
// The threshold field is shared by all modes and is a float, which holds whole numbers exactly up
// to 16777216.
AnimatorTransition& AnimatorTransition::Equals(std::string parameter, int value) {
    conditions.push_back({std::move(parameter), ConditionMode::Equals, static_cast<float>(value)});
    return Changed();
}
AnimatorTransition& AnimatorTransition::NotEqual(std::string parameter, int value) {
    conditions.push_back(
        {std::move(parameter), ConditionMode::NotEqual, static_cast<float>(value)});
    return Changed();
}
AnimatorTransition& AnimatorTransition::Greater(std::string parameter, float value) {
    conditions.push_back({std::move(parameter), ConditionMode::Greater, value});
    return Changed();
}
AnimatorTransition& AnimatorTransition::Less(std::string parameter, float value) {
    conditions.push_back({std::move(parameter), ConditionMode::Less, value});
    return Changed();
}
// An exit time is enough to make a transition without conditions valid in Compiled(). Negative
// values become 0, while values above 1 are kept.
AnimatorTransition& AnimatorTransition::ExitTime(float normalised) {
    hasExitTime = true;
    exitTime = std::max(0.0f, normalised);
    return Changed();
}
// No revision bump here, nor in Offset and ToSelf: these values are not copied into the compiled
// tables, which reach them through a pointer to this transition.
AnimatorTransition& AnimatorTransition::Duration(float seconds) {
    duration = std::max(0.0f, seconds);
    return *this;
}
AnimatorTransition& AnimatorTransition::Offset(float normalised) {
    offset = normalised;
    return *this;
}
AnimatorTransition& AnimatorTransition::ToSelf(bool allowed) {
    canTransitionToSelf = allowed;
    return *this;
}

// --- Layers -----------------------------------------------------------------------------------

AnimatorState& AnimatorLayer::AddState(std::string name, AnimationClipPtr clip) {
    if (FindState(name) >= 0)
        Log::Warning("AnimatorController '" + owner_->Name() + "': layer '" + name_ +
                     "' already has a state '" + name + "'; the first one is used");
    // Must run before the name is moved into the new state.
    if (defaultState_.empty()) defaultState_ = name;
    // A duplicate is still appended and returned. Lookups by name keep finding the first one, so
    // edits made through this reference do not reach the state that transitions lead to.
    states_.emplace_back(std::move(name), std::move(clip));
    owner_->Touch();
    return states_.back();
}

// The name is not checked, so it may be set before the state exists. DefaultState() looks it up on
// each call and falls back to the first state.
AnimatorLayer& AnimatorLayer::SetDefaultState(std::string name) {
    defaultState_ = std::move(name);
    owner_->Touch();
    return *this;
}

// Neither name is checked until Compiled() runs. Finish the chained conditions before that: a
// transition compiled with no condition and no exit time is logged and marked invalid until a
// later builder call bumps the revision.
AnimatorTransition& AnimatorLayer::AddTransition(std::string from, std::string to) {
    AnimatorTransition& t = transitions_.emplace_back();
    t.from = std::move(from);
    t.to = std::move(to);
    // Without the owner, later builder calls on this transition would leave stale tables in place.
    t.owner_ = owner_;
    owner_->Touch();
    return t;
}

AnimatorTransition& AnimatorLayer::AddAnyStateTransition(std::string to) {
    AnimatorTransition& t = transitions_.emplace_back();
    t.to = std::move(to);
    t.fromAnyState = true;
    t.owner_ = owner_;
    owner_->Touch();
    return t;
}

// The first match wins. The result indexes both States() and the compiled byState lists.
int AnimatorLayer::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorLayer::DefaultState() const {
    const int found = FindState(defaultState_);
    if (found >= 0) return found;
    return states_.empty() ? -1 : 0;
}

// --- Controller -------------------------------------------------------------------------------

std::shared_ptr<AnimatorController> AnimatorController::FromClips(
    std::string name, std::vector<AnimationClipPtr> clips) {
    // Null clips are skipped. If none remain, the layer has no states and its DefaultState() is
    // -1.
    auto controller = std::make_shared<AnimatorController>(std::move(name));
    AnimatorLayer& layer = controller->AddLayer("Base Layer");
    for (auto& clip : clips)
        if (clip) layer.AddState(clip->Name(), clip);
    return controller;
}

// The first parameter of a name keeps its type and default. A refused duplicate leaves the
// revision alone, so the compiled tables stay current.
AnimatorController& AnimatorController::AddParameter(AnimatorParameter p) {
    if (FindParameter(p.name) >= 0) {
        Log::Warning("AnimatorController '" + name_ + "' already has a parameter '" + p.name + "'");
        return *this;
    }
    parameters_.push_back(std::move(p));
    Touch();
    return *this;
}

AnimatorController& AnimatorController::AddBool(std::string name, bool defaultValue) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = ParameterType::Bool;
    p.defaultBool = defaultValue;
    return AddParameter(std::move(p));
}

AnimatorController& AnimatorController::AddInt(std::string name, int defaultValue) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = ParameterType::Int;
    p.defaultInt = defaultValue;
    return AddParameter(std::move(p));
}

AnimatorController& AnimatorController::AddFloat(std::string name, float defaultValue) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = ParameterType::Float;
    p.defaultFloat = defaultValue;
    return AddParameter(std::move(p));
}

AnimatorController& AnimatorController::AddTrigger(std::string name) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.type = ParameterType::Trigger;
    return AddParameter(std::move(p));
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Storing the address of this controller in the layer works because the controller cannot be
// copied or moved. The deque keeps earlier layer references valid as more are added.
AnimatorLayer& AnimatorController::AddLayer(std::string name) {
    layers_.emplace_back(*this, std::move(name));
    Touch();
    return layers_.back();
}

int AnimatorController::FindLayer(std::string_view name) const {
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].Name() == name) return static_cast<int>(i);
    return -1;
}

namespace {
// Ints accept the four comparisons and floats only Greater and Less, so an equality test on a
// float is refused. Triggers accept If alone, so waiting for an unset trigger is refused too.
bool ModeFits(ParameterType type, ConditionMode mode) {
    switch (type) {
        case ParameterType::Bool:
            return mode == ConditionMode::If || mode == ConditionMode::IfNot;
        case ParameterType::Trigger:
            return mode == ConditionMode::If;
        case ParameterType::Int:
            return mode != ConditionMode::If && mode != ConditionMode::IfNot;
        case ParameterType::Float:
            return mode == ConditionMode::Greater || mode == ConditionMode::Less;
    }
    return false;
}
}  // namespace

// For the PopUp example in the header, Closed is 0 and Open is 1, so byState[0] holds one
// transition to 1 and byState[1] one to 0. The reference stays usable, but its contents are
// replaced by the first call after a change, so do not keep pointers into it across edits.
const std::vector<AnimatorController::CompiledLayer>& AnimatorController::Compiled() const {
    // The compiled revision starts at 0 and the real one at 1, so the first call always builds.
    if (compiledRevision_ == revision_) return compiled_;
    compiledRevision_ = revision_;
    compiled_.assign(layers_.size(), {});
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        const AnimatorLayer& layer = layers_[li];
        CompiledLayer& out = compiled_[li];
        // One list per state, empty where a state has no outgoing transition, so a state index can
        // be used directly.
        out.byState.resize(layer.States().size());
        for (const AnimatorTransition& t : layer.Transitions()) {
            const std::string label = "AnimatorController '" + name_ + "', layer '" + layer.Name() +
                                      "', transition " + (t.fromAnyState ? "Any State" : t.from) +
                                      " -> " + t.to + ": ";
            CompiledTransition c;
            // Points into the layer's deque, where adding further transitions does not move
            // existing ones.
            c.source = &t;
            // -1 stands for any state as well as for a failed lookup, which is why the check below
            // tests fromAnyState first.
            c.from = t.fromAnyState ? -1 : layer.FindState(t.from);
            c.to = layer.FindState(t.to);
            c.valid = true;
            if (!t.fromAnyState && c.from < 0) {
                Log::Warning(label + "no state '" + t.from + "'");
                // Dropped entirely, since there is no byState slot to put it in. Other problems
                // only clear valid, and the record stays in its list.
                continue;
            }
            if (c.to < 0) {
                Log::Warning(label + "no state '" + t.to + "'; it never fires");
                c.valid = false;
            }
            if (t.conditions.empty() && !t.hasExitTime) {
                Log::Warning(label + "neither a condition nor an exit time; it never fires");
                c.valid = false;
            }
            // The loop goes on after a bad condition so that each one is logged in the same pass.
            for (const AnimatorCondition& cond : t.conditions) {
                CompiledCondition cc;
                cc.parameter = FindParameter(cond.parameter);
                cc.mode = cond.mode;
                cc.threshold = cond.threshold;
                if (cc.parameter < 0) {
                    Log::Warning(label + "unknown parameter '" + cond.parameter +
                                 "'; it never fires");
                    c.valid = false;
                } else {
                    cc.type = parameters_[static_cast<std::size_t>(cc.parameter)].type;
                    if (!ModeFits(cc.type, cc.mode)) {
                        Log::Warning(label + "parameter '" + cond.parameter +
                                     "' cannot be tested that way; it never fires");
                        c.valid = false;
                    }
                }
                c.conditions.push_back(cc);
            }
            // Both lists keep the order in which the transitions were added.
            if (t.fromAnyState)
                out.anyState.push_back(std::move(c));
            else
                out.byState[static_cast<std::size_t>(c.from)].push_back(std::move(c));
        }
    }
    return compiled_;
}

}  // namespace engine
