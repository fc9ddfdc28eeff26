/*
 * Plays a controller's layers on one scene object. Public calls first bind lazily: params_ and
 * layers_ are rebuilt when the controller pointer or its revision differs from what was last
 * bound. Advance then works in three passes: every layer takes its transition, moves its time and
 * collects the events it crossed; the pose is written; the events are sent. Pose writes and events
 * can run outside code that replays, rebinds or destroys this animator, so those passes hold Ref
 * handles and compare each layer's serial, which grows with every state entry, before going on.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationBindings.h"
#include "engine/anim/AnimationModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {
// Clip times closer than this count as the same moment (frame steps add up with rounding).
constexpr double kTimeEpsilon = 1e-6;
// A step that crosses more event occurrences than this on one layer drops the rest.
constexpr int kMaxEventsPerStep = 1000;

// std::fmod keeps the sign of x, so a negative remainder is shifted up by one period: -0.25 with a
// length of 1 gives 0.75. Looping states played backwards past their start depend on this.
double PositiveMod(double x, double m) {
    double r = std::fmod(x, m);
    if (r < 0) r += m;
    return r;
}

// A destroy request on any ancestor counts too, so the whole parent chain is checked and not just
// the object's own flag.
bool GoingAway(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (o->IsDestroyRequested()) return true;
    return false;
}
}  // namespace

// One event occurrence waiting to be sent after the pose. It shares ownership of the clip, so the
// event can still be read if an earlier receiver swaps the controller, and it keeps the serial of
// the state entry it came from, so it can be dropped once that entry is over.
struct Animator::PendingEvent {
    double fraction;  // where in the step it lies (0 = start, 1 = end)
    int layer;
    double occurrence;
    int eventIndex;
    std::uint32_t serial;
    std::shared_ptr<const AnimationClip> clip;
};

// Bound state, parameter values and past warnings are left out on purpose: bound_ starts null, so
// with a controller set the first EnsureBound sees a mismatch and builds fresh defaults.
Animator::Animator(const Animator& other)
    : BehaviourOf<Animator>(other),
      speed(other.speed),
      unscaledTime(other.unscaledTime),
      keepStateOnDisable(other.keepStateOnDisable),
      controller_(other.controller_) {}

// Binding at once resets parameters and layers to the new controller's defaults. Setting the same
// controller at an unchanged revision resets nothing, since EnsureBound finds no difference.
void Animator::SetController(AnimatorControllerPtr controller) {
    controller_ = std::move(controller);
    EnsureBound();
}

std::string Animator::Where() const {
    return OwnerPtr() ? Owner().Path() : std::string("?");
}

// Keys are remembered per animator and shared between callers: Play and the parameter methods both
// use "nocontroller", so only the first of them logs.
void Animator::WarnOnce(const std::string& key, const std::string& line) const {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    Log::Warning(line);
}

// --- Runtime state ----------------------------------------------------------------------------

void Animator::EnsureBound() const {
    // With no controller the revision is not read: null equals an unbound bound_, so nothing
    // happens. Going from a controller to null still rebuilds, which empties both vectors.
    if (controller_.get() == bound_ && (!controller_ || controller_->Revision() == boundRevision_))
        return;
    Rebuild();
}

// Const because getters bind too; it touches only mutable members. All parameter values and layer
// positions are lost here, even when only the revision changed.
void Animator::Rebuild() const {
    bound_ = controller_.get();
    boundRevision_ = controller_ ? controller_->Revision() : 0;
    const std::size_t paramCount = controller_ ? controller_->Parameters().size() : 0;
    const std::size_t layerCount =
        controller_ ? static_cast<std::size_t>(controller_->LayerCount()) : 0;
    params_.assign(paramCount, ParamValue{});
    // Resizing instead of reassigning keeps the serial of surviving layers. EnterState then raises
    // it, say from 4 to 5, so events collected before the rebuild no longer match; starting again
    // from 0 could make them match by chance.
    layers_.resize(layerCount);
    ResetToDefaults();
}

void Animator::ResetToDefaults() const {
    if (!controller_) return;
    const auto& parameters = controller_->Parameters();
    // OnDisable gets here without binding, so the controller's parameter list may no longer have
    // the length of params_; the loop stops at the shorter one.
    for (std::size_t i = 0; i < params_.size() && i < parameters.size(); ++i) {
        // The type test leaves triggers unset whatever their defaultBool holds.
        params_[i].b = parameters[i].type == ParameterType::Bool && parameters[i].defaultBool;
        params_[i].i = parameters[i].defaultInt;
        params_[i].f = parameters[i].defaultFloat;
    }
    for (std::size_t li = 0; li < layers_.size(); ++li)
        EnterState(layers_[li], controller_->Layer(static_cast<int>(li)).DefaultState(), 0);
}

// The single place where a layer changes state. The layer must be an element of layers_, because
// its index is worked out from its address. A state of -1 leaves the layer empty at time 0.
void Animator::EnterState(LayerRuntime& layer, int state, float normalizedTime) const {
    layer.state = state;
    layer.time = 0;
    if (state >= 0 && controller_) {
        const int li = static_cast<int>(&layer - layers_.data());
        const AnimatorState& s = controller_->Layer(li).States()[static_cast<std::size_t>(state)];
        // Turns passes into seconds: 0.5 on a clip of 2 seconds starts at 1. Infinite or NaN
        // times, kKeepTime among them, leave the start at 0.
        if (std::isfinite(normalizedTime))
            layer.time = static_cast<double>(normalizedTime) * s.Length();
    }
    // Makes the next step include events lying exactly at the start time. Advance clears it after
    // one collection, so they are not collected again on the following step.
    layer.startInclusive = true;
    // Tells a pose pass or event loop already under way that its state entry has ended, even when
    // the same state is entered again.
    ++layer.serial;
    // The targets are only marked here, not cleared, because ApplyLayer may be holding a reference
    // into that vector while a hook calls Play. ApplyLayer refills it at its next pass.
    layer.targetsStale = true;
}

void Animator::Awake() {
    EnsureBound();
}

void Animator::OnEnable() {
    if (AnimationModule* module = FindAnimationModule()) module->Register(*this);
}

void Animator::OnDisable() {
    // Looks the module up directly because disabling can happen with no current engine or no
    // module, and FindAnimationModule would log the latter.
    if (Engine* engine = Engine::CurrentOrNull())
        if (auto* module = engine->GetModule<AnimationModule>()) module->Unregister(*this);
    // Only values are reset here: a pose being written right now keeps its vectors.
    if (!keepStateOnDisable) ResetToDefaults();
}

// --- Playing and parameters -------------------------------------------------------------------

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!controller_) {
        WarnOnce("nocontroller", "Animator on " + Where() + " has no controller; cannot play '" +
                                     std::string(stateName) + "'");
        return;
    }
    EnsureBound();
    int li = -1;
    int si = -1;
    if (layer < 0) {
        // The search ends at the first layer that has the state, so a name present on layers 1 and
        // 2 plays on layer 1.
        for (int i = 0; i < controller_->LayerCount() && si < 0; ++i) {
            si = controller_->Layer(i).FindState(stateName);
            if (si >= 0) li = i;
        }
    } else if (layer < controller_->LayerCount()) {
        li = layer;
        si = controller_->Layer(layer).FindState(stateName);
    }
    // Covers an unknown name and a layer index past the end alike, since si stays -1 in both
    // cases. This warning is repeated on every failed call.
    if (si < 0) {
        Log::Warning("Animator on " + Where() + ": no state '" + std::string(stateName) + "'" +
                     (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()));
        return;
    }
    LayerRuntime& runtime = layers_[static_cast<std::size_t>(li)];
    // Any non-finite time means that none was given. A different state then starts at 0, while the
    // current one returns above EnterState, so its serial, time and pending events stay as they
    // are.
    if (!std::isfinite(normalizedTime)) {
        if (runtime.state == si) return;  // already playing it: carry on
        normalizedTime = 0;
    }
    EnterState(runtime, si, normalizedTime);
}

// Common gate of the parameter accessors: it binds first, so an index it returns fits params_. On
// failure it logs once per name and returns -1, which setters ignore and getters turn into false
// or 0.
int Animator::ParameterIndex(std::string_view name, ParameterType wanted, const char* what) const {
    if (!controller_) {
        WarnOnce("nocontroller", "Animator on " + Where() + " has no controller; parameter '" +
                                     std::string(name) + "' ignored");
        return -1;
    }
    EnsureBound();
    const int index = controller_->FindParameter(name);
    if (index < 0) {
        WarnOnce("param:" + std::string(name), "Animator on " + Where() + ": parameter '" +
                                                   std::string(name) + "' does not exist");
        return -1;
    }
    const ParameterType type = controller_->Parameters()[static_cast<std::size_t>(index)].type;
    // Bools and triggers share their storage, as do ints and floats.
    const bool boolLike = wanted == ParameterType::Bool || wanted == ParameterType::Trigger;
    // Bool and trigger calls accept either kind, so GetBool can read a trigger. Int and float must
    // match exactly: SetFloat on an int parameter warns and changes nothing.
    const bool fits =
        boolLike ? (type == ParameterType::Bool || type == ParameterType::Trigger) : type == wanted;
    if (!fits) {
        WarnOnce("type:" + std::string(name), "Animator on " + Where() + ": parameter '" +
                                                  std::string(name) + "' is not " + what);
        return -1;
    }
    return index;
}

void Animator::SetBool(std::string_view name, bool value) {
    const int i = ParameterIndex(name, ParameterType::Bool, "a bool");
    if (i >= 0) params_[static_cast<std::size_t>(i)].b = value;
}

bool Animator::GetBool(std::string_view name) const {
    const int i = ParameterIndex(name, ParameterType::Bool, "a bool");
    return i >= 0 && params_[static_cast<std::size_t>(i)].b;
}

void Animator::SetInteger(std::string_view name, int value) {
    const int i = ParameterIndex(name, ParameterType::Int, "an int");
    if (i >= 0) params_[static_cast<std::size_t>(i)].i = value;
}

int Animator::GetInteger(std::string_view name) const {
    const int i = ParameterIndex(name, ParameterType::Int, "an int");
    return i >= 0 ? params_[static_cast<std::size_t>(i)].i : 0;
}

void Animator::SetFloat(std::string_view name, float value) {
    const int i = ParameterIndex(name, ParameterType::Float, "a float");
    if (i >= 0) params_[static_cast<std::size_t>(i)].f = value;
}

float Animator::GetFloat(std::string_view name) const {
    const int i = ParameterIndex(name, ParameterType::Float, "a float");
    return i >= 0 ? params_[static_cast<std::size_t>(i)].f : 0.0f;
}

// The flag stays up across steps until a transition that tests it fires, ResetTrigger or SetBool
// lowers it, or the parameters return to their defaults.
void Animator::SetTrigger(std::string_view name) {
    const int i = ParameterIndex(name, ParameterType::Trigger, "a trigger");
    if (i >= 0) params_[static_cast<std::size_t>(i)].b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    const int i = ParameterIndex(name, ParameterType::Trigger, "a trigger");
    if (i >= 0) params_[static_cast<std::size_t>(i)].b = false;
}

// Asks the controller directly, without binding or logging, so it can be used to probe for a name
// before calling an accessor that would warn.
bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

// Binding first means the default state is reported even before the first step. On a missing
// controller, a bad layer or an empty layer, the name stays empty.
AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    AnimatorStateInfo info;
    info.layer = layer;
    if (!controller_) return info;
    EnsureBound();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) {
        WarnOnce("layer:" + std::to_string(layer),
                 "Animator on " + Where() + ": no layer " + std::to_string(layer));
        return info;
    }
    const LayerRuntime& runtime = layers_[static_cast<std::size_t>(layer)];
    if (runtime.state < 0) return info;
    const AnimatorState& s =
        controller_->Layer(layer).States()[static_cast<std::size_t>(runtime.state)];
    info.name = s.name;
    info.length = s.Length();
    // Not wrapped to one pass: 2.5 seconds into a 1 second loop reads 2.5. It can also be negative
    // when a loop runs backwards.
    info.normalizedTime = static_cast<float>(runtime.time / s.Length());
    info.speed = s.speed;
    info.loop = s.Loops();
    return info;
}

bool Animator::HasState(int layer, std::string_view stateName) const {
    if (!controller_ || layer < 0 || layer >= controller_->LayerCount()) return false;
    return controller_->Layer(layer).FindState(stateName) >= 0;
}

int Animator::LayerCount() const {
    return controller_ ? controller_->LayerCount() : 0;
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    return controller_ ? controller_->FindLayer(layerName) : -1;
}

// --- Stepping ---------------------------------------------------------------------------------

bool Animator::Passes(const AnimatorController::CompiledTransition& t, const LayerRuntime& layer,
                      const AnimatorState& state) const {
    if (!t.valid) return false;
    const AnimatorTransition& source = *t.source;
    if (source.hasExitTime) {
        // Exit times are compared in passes, not seconds, and the epsilon is applied in that unit
        // too. With exitTime 0.75 on a loop, 3.8 passes has a fraction of 0.8 and may leave, while
        // 3.5 may not.
        const double normalised = layer.time / state.Length();
        if (state.Loops() && source.exitTime < 1) {
            // Below one pass, a looping state may leave at that point of every pass.
            if (normalised - std::floor(normalised) + kTimeEpsilon < source.exitTime) return false;
        } else if (normalised + kTimeEpsilon < source.exitTime) {
            return false;
        }
    }
    // All conditions must hold, so a transition with an empty list passes on its exit time alone,
    // or at once if it has none.
    for (const auto& c : t.conditions) {
        const ParamValue& v = params_[static_cast<std::size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = v.b;
                break;
            case ConditionMode::IfNot:
                ok = !v.b;
                break;
            case ConditionMode::Equals:
                // Equality reads the integer value and cuts the threshold to a whole number, so a
                // threshold of 2.7 compares as 2. Greater and Less keep the fraction.
                ok = v.i == static_cast<int>(c.threshold);
                break;
            case ConditionMode::NotEqual:
                ok = v.i != static_cast<int>(c.threshold);
                break;
            case ConditionMode::Greater:
                ok = c.type == ParameterType::Int ? v.i > c.threshold : v.f > c.threshold;
                break;
            case ConditionMode::Less:
                ok = c.type == ParameterType::Int ? v.i < c.threshold : v.f < c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Takes the first transition that passes, in list order. It runs once per layer and step, so a
// state entered here is played for this step before it can be left by a later transition.
void Animator::TakeTransition(int layerIndex) {
    LayerRuntime& runtime = layers_[static_cast<std::size_t>(layerIndex)];
    // An empty layer has no current state to measure exit times against, so any-state transitions
    // are not tried either.
    if (runtime.state < 0) return;
    const auto& compiled = controller_->Compiled()[static_cast<std::size_t>(layerIndex)];
    const AnimatorState& current =
        controller_->Layer(layerIndex).States()[static_cast<std::size_t>(runtime.state)];
    const AnimatorController::CompiledTransition* chosen = nullptr;
    for (const auto& t : compiled.anyState) {
        if (t.to == runtime.state && !t.source->canTransitionToSelf) continue;
        if (Passes(t, runtime, current)) {
            chosen = &t;
            break;
        }
    }
    if (!chosen)
        for (const auto& t : compiled.byState[static_cast<std::size_t>(runtime.state)])
            if (Passes(t, runtime, current)) {
                chosen = &t;
                break;
            }
    if (!chosen) return;
    // Only triggers named in the chosen transition are cleared. Parameters are shared by the
    // layers, which run in index order, so a trigger used up by layer 0 is already down when layer
    // 1 is tested in the same step.
    for (const auto& c : chosen->conditions)
        if (c.type == ParameterType::Trigger)
            params_[static_cast<std::size_t>(c.parameter)].b = false;
    EnterState(runtime, chosen->to, chosen->source->offset);
}

// Appends the events crossed between two times of the layer's current state, which must exist. For
// a loop of length 1 with an event at 0, a step from 0.9 to 2.1 yields occurrences 1 and 2, at
// fractions of about 0.08 and 0.92.
void Animator::CollectEvents(int layerIndex, double previous, double next, bool inclusive,
                             std::vector<PendingEvent>& out) {
    const LayerRuntime& runtime = layers_[static_cast<std::size_t>(layerIndex)];
    const AnimatorState& state =
        controller_->Layer(layerIndex).States()[static_cast<std::size_t>(runtime.state)];
    // Backward steps stop here. A step of zero length goes on, so an event at the starting time
    // can fire even when no time passes.
    if (!state.clip || state.clip->Events().empty() || next < previous) return;
    const auto& events = state.clip->Events();
    const double length = state.Length();
    const bool loops = state.Loops();
    // After the first step the range leaves out its lower edge and includes its upper one, both
    // shifted by the same epsilon. One step's upper edge is the next one's lower edge, so an event
    // on the boundary is taken once.
    const double lower = inclusive ? previous - kTimeEpsilon : previous + kTimeEpsilon;
    const double upper = next + kTimeEpsilon;
    const double span = next - previous;
    const std::size_t before = out.size();
    int taken = 0;
    for (std::size_t e = 0; e < events.size(); ++e) {
        const double at = events[e].time;
        // Occurrences at + k * length, k >= 0 (only k = 0 without looping).
        long k = 0;
        // Jumps to the last occurrence at or before the lower edge instead of counting from the
        // first pass, which keeps long-running loops cheap. The range test below discards that
        // occurrence if it lies outside.
        if (loops && lower > at) k = static_cast<long>(std::floor((lower - at) / length));
        for (;; ++k) {
            const double occurrence = at + static_cast<double>(k) * length;
            if (occurrence > upper) break;
            if (inclusive ? occurrence >= lower : occurrence > lower) {
                // The count covers all events of this layer together, and going over it ends both
                // loops.
                if (++taken > kMaxEventsPerStep) break;
                const double fraction = span > 0 ? (occurrence - previous) / span : 0;
                // The epsilon lets an occurrence lie slightly outside the step, hence the clamp.
                out.push_back({std::clamp(fraction, 0.0, 1.0), layerIndex, occurrence,
                               static_cast<int>(e), runtime.serial, state.clip});
            }
            if (!loops) break;
        }
        if (taken > kMaxEventsPerStep) {
            WarnOnce("manyevents",
                     "Animator on " + Where() +
                         ": too many animation events in one step; some were skipped");
            break;
        }
    }
    // Sorts only what this call added, since out also holds the events of earlier layers. Events
    // at the same time keep their order in the clip.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(before), out.end(),
              [](const PendingEvent& a, const PendingEvent& b) {
                  if (a.occurrence != b.occurrence) return a.occurrence < b.occurrence;
                  return a.eventIndex < b.eventIndex;
              });
}

// The order matters: transitions come first so the new state gets this step's time, and the pose
// is written before events so that receivers see the objects where this step put them.
void Animator::Advance(float seconds) {
    if (!controller_ || !OwnerPtr()) return;
    EnsureBound();
    // Held for the whole step: an event may swap the controller or destroy this animator.
    const AnimatorControllerPtr hold = controller_;
    std::vector<PendingEvent> pending;  // allocates only when events are crossed
    for (int li = 0; li < static_cast<int>(layers_.size()); ++li) {
        TakeTransition(li);
        LayerRuntime& runtime = layers_[static_cast<std::size_t>(li)];
        if (runtime.state < 0) continue;
        const AnimatorState& state =
            controller_->Layer(li).States()[static_cast<std::size_t>(runtime.state)];
        const double delta = static_cast<double>(seconds) * speed * state.speed;
        const double previous = runtime.time;
        // A delta that is infinite or NaN counts as no movement, so it cannot spoil the stored
        // time for later steps.
        double next = previous + (std::isfinite(delta) ? delta : 0.0);
        // A non-looping state played backwards stops at its start. A loop may go below 0 and is
        // wrapped only when sampled.
        if (next < 0 && !state.Loops()) next = 0;
        runtime.time = next;
        CollectEvents(li, previous, next, runtime.startInclusive, pending);
        runtime.startInclusive = false;
    }
    Ref<Animator> self(this);
    // False means the animator is gone, so no member may be touched after it. After a rebuild
    // ApplyPose returns true, and FireEvents drops outdated events by their serial.
    if (!ApplyPose() || !self) return;
    if (!pending.empty()) FireEvents(pending);
}

// --- Pose -------------------------------------------------------------------------------------

bool Animator::Resolve(TrackTarget& target, const AnimationTrack& track,
                       const AnimationClip& clip) {
    // Finds what a track writes to and caches it in the target. True means the object is set and,
    // for component tracks, the binding and component as well, which WriteValue dereferences
    // unchecked.
    if (target.unbindable) return false;
    SceneObject* object = target.object.Get();
    // Empty on first use and again once the cached object is destroyed, so an object that appears
    // later under the same path is picked up.
    if (!object) {
        object = track.path.empty() ? &Owner() : Owner().Find(track.path);
        if (!object) {
            // The flag belongs to this target and saves building the message on every step while
            // the object is missing.
            if (!target.reported) {
                target.reported = true;
                clip.WarnOnce("path:" + track.path, "AnimationClip '" + clip.Name() +
                                                        "': no object '" + track.path + "' under " +
                                                        Where() + "; its curves are skipped");
            }
            return false;
        }
        target.object = object;
        // The cached component belonged to the previous object, so it must be looked up again on
        // the new one.
        target.component.Reset();
    }
    if (track.property != Property::Component) return true;
    if (!target.binding) {
        target.binding = AnimationBindings::Find(track.componentType, track.componentProperty);
        if (!target.binding) {
            target.unbindable = true;
            clip.WarnOnce("binding:" + track.componentType + "." + track.componentProperty,
                          "AnimationClip '" + clip.Name() + "': '" + track.componentType + "." +
                              track.componentProperty +
                              "' cannot be animated; its curve is skipped");
            return false;
        }
    }
    if (!target.component) {
        Component* component = target.binding->find(*object);
        if (!component) {
            if (!target.reported) {
                target.reported = true;
                clip.WarnOnce("component:" + track.path + ":" + track.componentType,
                              "AnimationClip '" + clip.Name() + "': no " + track.componentType +
                                  " on '" + track.path + "' under " + Where() +
                                  "; its curves are skipped");
            }
            return false;
        }
        target.component = component;
    }
    return true;
}

bool Animator::ApplyPose() {
    Ref<Animator> self(this);
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        switch (ApplyLayer(li)) {
            case PoseResult::Done:
                break;
            case PoseResult::Gone:
                return false;
            case PoseResult::Rebuilt:
                // The layers now belong to another setup, so this pass stops. Their new pose is
                // written at the next step.
                return true;
        }
        if (!self) return false;
    }
    return true;
}

Animator::PoseResult Animator::ApplyLayer(std::size_t li) {
    Ref<Animator> self(this);
    LayerRuntime* runtime = &layers_[li];
    if (runtime->state < 0) return PoseResult::Done;
    const AnimatorState& state =
        controller_->Layer(static_cast<int>(li)).States()[static_cast<std::size_t>(runtime->state)];
    if (!state.clip) return PoseResult::Done;
    // Owning the clip keeps its tracks alive through the loop, even if a hook makes the controller
    // let go of it.
    const std::shared_ptr<const AnimationClip> clip = state.clip;
    const auto& tracks = clip->Tracks();
    if (runtime->targetsStale || runtime->targets.size() != tracks.size()) {
        runtime->targets.assign(tracks.size(), TrackTarget{});
        runtime->targetsStale = false;
    }
    const double length = state.Length();
    // Wrapped or clamped in double before narrowing to float, so long-running loops keep their
    // precision. At length 1, a time of 2.5 samples 0.5 when looping and 1 when not.
    const double t =
        state.Loops() ? PositiveMod(runtime->time, length) : std::clamp(runtime->time, 0.0, length);
    const float sampleTime = static_cast<float>(t);
    const std::uint32_t serial = runtime->serial;
    for (std::size_t ti = 0; ti < tracks.size(); ++ti) {
        const AnimationTrack& track = tracks[ti];
        TrackTarget& target = runtime->targets[ti];
        if (!Resolve(target, track, *clip)) continue;
        const float v = track.curve.Evaluate(sampleTime);
        SceneObject& object = *target.object;
        if (track.property == Property::Active) {
            const bool on = v > 0.5f;
            // Skipping an unchanged flag keeps the object's hooks from running on every step.
            if (object.ActiveSelf() == on) continue;
            // Waking or quieting objects runs their hooks, which may do anything to us.
            const std::size_t layerCount = layers_.size();
            const AnimatorController* controller = controller_.get();
            object.SetActive(on);
            // Must come before any member is read, since the hooks may have destroyed this
            // animator.
            if (!self) return PoseResult::Gone;
            if (layers_.size() != layerCount || controller_.get() != controller)
                return PoseResult::Rebuilt;
            // Fetched again because a hook may have moved the storage of layers_.
            runtime = &layers_[li];
            // A hook entered a state on this layer, so the remaining tracks belong to the old one
            // and must not be written over it.
            if (runtime->serial != serial || runtime->targetsStale) return PoseResult::Done;
            continue;
        }
        WriteValue(target, track, *clip, v);
    }
    return PoseResult::Done;
}

void Animator::WriteValue(TrackTarget& target, const AnimationTrack& track,
                          const AnimationClip& clip, float v) {
    SceneObject& object = *target.object;
    Transform& tr = object.GetTransform();
    switch (track.property) {
        case Property::PositionX:
        case Property::PositionY:
        case Property::PositionZ: {
            // The whole vector is read back each time and one axis replaced, so separate X, Y and
            // Z tracks on one object add up instead of undoing each other.
            Vec3 p = tr.LocalPosition();
            float& axis = track.property == Property::PositionX   ? p.x
                          : track.property == Property::PositionY ? p.y
                                                                  : p.z;
            if (axis != v) {  // unchanged values leave the subtree's world cache alone
                axis = v;
                tr.SetLocalPosition(p);
            }
            break;
        }
        case Property::ScaleX:
        case Property::ScaleY:
        case Property::ScaleZ: {
            Vec3 s = tr.LocalScale();
            float& axis = track.property == Property::ScaleX   ? s.x
                          : track.property == Property::ScaleY ? s.y
                                                               : s.z;
            if (axis != v) {
                axis = v;
                tr.SetLocalScale(s);
            }
            break;
        }
        case Property::RotationZ:
            if (tr.LocalRotation() != v) tr.SetLocalRotation(v);
            break;
        case Property::AnchoredPositionX:
        case Property::AnchoredPositionY: {
            const bool isX = track.property == Property::AnchoredPositionX;
            if (RectTransform* rect = object.GetRectTransform()) {
                Vec2 a = rect->AnchoredPosition();
                float& axis = isX ? a.x : a.y;
                if (axis != v) {
                    axis = v;
                    rect->SetAnchoredPosition(a);
                }
            } else {
                // Without a rect transform the anchored position drives the local position, so the
                // same clip works on plain objects.
                Vec3 p = tr.LocalPosition();
                float& axis = isX ? p.x : p.y;
                if (axis != v) {
                    axis = v;
                    tr.SetLocalPosition(p);
                }
            }
            break;
        }
        case Property::SizeDeltaX:
        case Property::SizeDeltaY: {
            RectTransform* rect = object.GetRectTransform();
            if (!rect) {
                if (!target.reported) {
                    target.reported = true;
                    clip.WarnOnce("rect:" + track.path,
                                  "AnimationClip '" + clip.Name() + "': '" + track.path +
                                      "' has no rect transform; its size is not animated");
                }
                break;
            }
            Vec2 size = rect->SizeDelta();
            float& axis = track.property == Property::SizeDeltaX ? size.x : size.y;
            if (axis != v) {
                axis = v;
                rect->SetSizeDelta(size);
            }
            break;
        }
        case Property::Component:
            // Set on every step without comparing, unlike the transform values above.
            target.binding->set(*target.component, v);
            break;
        case Property::Active:
            break;  // written by ApplyLayer
    }
}

// --- Events -----------------------------------------------------------------------------------

void Animator::FireEvents(std::vector<PendingEvent>& pending) {
    // Merges the layers into one timeline: layer 1 at fraction 0.3 goes before layer 0 at 0.8. The
    // stable sort keeps each layer's own order where fractions tie, as clamped ones can.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const PendingEvent& a, const PendingEvent& b) {
                         if (a.fraction != b.fraction) return a.fraction < b.fraction;
                         return a.layer < b.layer;
                     });
    Ref<Animator> self(this);
    Ref<SceneObject> object(&Owner());
    Engine* engine = Engine::CurrentOrNull();
    // Noted before the first event so that only a load requested during this loop ends it; one
    // that was already waiting does not.
    const bool loadPendingBefore = engine && engine->Scenes().HasPendingLoad();
    for (const PendingEvent& p : pending) {
        if (!self || !object) return;
        // Checked before each event because the previous receiver may have disabled the animator
        // or asked for its object or a parent to be destroyed; the rest are then dropped.
        if (!IsActiveAndEnabled() || GoingAway(*object)) return;
        // The size test comes first, since a swap to a controller with fewer layers would make the
        // index invalid.
        if (p.layer >= static_cast<int>(layers_.size()) ||
            layers_[static_cast<std::size_t>(p.layer)].serial != p.serial)
            continue;  // an earlier event changed that layer's state
        if (p.eventIndex >= static_cast<int>(p.clip->Events().size())) continue;
        const AnimationEvent& e = p.clip->Events()[static_cast<std::size_t>(p.eventIndex)];
        // The name and argument are copied, so neither the call nor the warning after it reads the
        // clip's event list once receivers have run.
        const std::string operation = e.operation;
        const OpArg argument = e.argument;
        const int receivers = object->SendMessage(operation, argument);
        // The object is tested again because a receiver may have destroyed it, and Path needs it
        // alive.
        if (receivers == 0 && object)
            Log::Warning("AnimationEvent '" + operation + "' has no receiver (on " +
                         object->Path() + ")");
        // A scene load asked for by this object's event ends its events: the object is on its
        // way out with the scene (unless it survives loads).
        if (engine && !loadPendingBefore && engine->Scenes().HasPendingLoad() && object &&
            object->GetScene() != &engine->Scenes().PersistentScene())
            return;
    }
}

}  // namespace engine
