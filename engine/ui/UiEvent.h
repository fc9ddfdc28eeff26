#pragma once
// The listener list of a UI event (a button's onClick, a scroll view's onValueChanged). It keeps
// two kinds apart:
//  - persistent (scene-bound) listeners: a target object, an operation name and an optional
//    argument, set up by the scene builder and called through Behaviour::CallOperation;
//  - run-time listeners: callables with an identity, added and removed by code.
// Invoking runs the persistent listeners first, then the run-time ones, each over a snapshot:
// listeners added or removed meanwhile take effect from the next invoke. RemoveAllListeners
// removes only the run-time ones. Copies (Instantiate) keep the persistent listeners, with their
// targets moved to the copies when they lie in the copied subtree, and none of the run-time ones.

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Operations.h"
#include "engine/core/Ref.h"

namespace engine {

struct PersistentCall {
    Ref<Object>
        target;  // a behaviour (its operation) or a scene object ("SetActive", or by message)
    std::string operation;
    OpArg argument;
    void Invoke() const;
    void Remap(const CloneMap& map);
};

template <typename... Args>
class UiEvent {
public:
    UiEvent() = default;
    UiEvent(const UiEvent& other) : persistent_(other.persistent_) {}
    UiEvent& operator=(const UiEvent& other) {
        if (this != &other) persistent_ = other.persistent_;
        return *this;
    }

    // --- Persistent (scene-bound) listeners --------------------------------------------------
    void AddPersistentListener(Object* target, std::string operation, OpArg argument = {}) {
        persistent_.push_back({Ref<Object>(target), std::move(operation), std::move(argument)});
    }
    int GetPersistentEventCount() const { return static_cast<int>(persistent_.size()); }
    Object* GetPersistentTarget(int index) const {
        return InRange(index) ? persistent_[static_cast<std::size_t>(index)].target.Get() : nullptr;
    }
    std::string GetPersistentMethodName(int index) const {
        return InRange(index) ? persistent_[static_cast<std::size_t>(index)].operation
                              : std::string();
    }
    void RemovePersistentListener(int index) {
        if (InRange(index)) persistent_.erase(persistent_.begin() + index);
    }
    void RemapReferences(const CloneMap& map) {
        for (auto& call : persistent_) call.Remap(map);
    }

    // --- Run-time listeners ------------------------------------------------------------------
    // A callable identified by (owner, key). An engine object as owner: the listener is skipped
    // and dropped once the owner is destroyed.
    template <typename Owner>
    requires std::is_base_of_v<Object, Owner>
    void AddListener(Owner* owner, int key, std::function<void(Args...)> fn) {
        auto life = static_cast<const Object*>(owner)->Token();
        runtime_.Add(owner, key, [life, fn = std::move(fn)](Args... args) {
            if (life->object) fn(args...);
        });
    }
    void AddListener(const void* owner, int key, std::function<void(Args...)> fn) {
        runtime_.Add(owner, key, std::move(fn));
    }
    void RemoveListener(const void* owner, int key) { runtime_.Remove(owner, key); }
    // A member function of an object.
    template <typename T>
    void AddListener(T* target, void (T::*fn)(Args...)) {
        runtime_.Add(target, fn);
    }
    template <typename T>
    void RemoveListener(T* target, void (T::*fn)(Args...)) {
        runtime_.Remove(target, fn);
    }
    // A plain function.
    void AddListener(void (*fn)(Args...)) { runtime_.Add(fn); }
    void RemoveListener(void (*fn)(Args...)) { runtime_.Remove(fn); }
    // The listeners added by code; the persistent ones stay.
    void RemoveAllListeners() { runtime_.Clear(); }
    std::size_t RuntimeListenerCount() const { return runtime_.HandlerCount(); }

    void Invoke(Args... args) {
        // Copies: a listener may destroy the button (and this event with it).
        const std::vector<PersistentCall> persistent = persistent_;
        Event<Args...> runtime = runtime_;
        for (const PersistentCall& call : persistent) call.Invoke();
        runtime.Raise(args...);
    }

private:
    bool InRange(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < persistent_.size();
    }
    std::vector<PersistentCall> persistent_;
    Event<Args...> runtime_;
};

}  // namespace engine
