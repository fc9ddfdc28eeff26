#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/TimedSequence.h"

namespace engine {

struct SequenceHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SequenceHandle&) const = default;
};

class Behaviour : public Component {
public:
    Behaviour() = default;
    // A copy keeps the enabled flag and starts its own life (not awoken, not started).
    Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}
    ~Behaviour() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool HasAwoken() const { return awoken_; }
    bool HasStarted() const { return started_; }

    // Lifecycle, in the order usual for component engines. Awake runs when the object is first
    // active in a loaded scene; OnEnable after it and on every enable; Start before the first
    // Update; OnDisable on disable, deactivation and destruction; OnDestroy only if it awoke.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

    // Calls the named operation of this behaviour's class (see OperationTable). False when the
    // class has no such operation.
    virtual bool CallOperation(std::string_view name, const OpArg& arg);
    virtual bool HasOperation(std::string_view name) const;

    // Timed sequences run until they end, are stopped, or the object is deactivated/destroyed.
    SequenceHandle StartSequence(TimedSequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();
    bool IsSequenceRunning(SequenceHandle handle) const;

    // Delayed calls of operations by name.
    void Invoke(const std::string& operation, float delaySeconds);
    void InvokeRepeating(const std::string& operation, float delaySeconds, float repeatSeconds);
    void CancelInvoke(const std::string& operation);
    void CancelInvoke();
    bool IsInvoking(const std::string& operation) const;

private:
    friend class Engine;
    friend class SceneObject;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;
};

// Gives a behaviour class its clone, type name and operation table. A class lists its
// operations in `static void DeclareOperations(OperationTable<Derived>&)`; operations of the
// base classes stay callable.
template <typename Derived, typename Base = Behaviour>
class BehaviourOf : public ComponentOf<Derived, Base> {
public:
    using ComponentOf<Derived, Base>::ComponentOf;
    bool CallOperation(std::string_view name, const OpArg& arg) override {
        if (const auto* call = Table().Find(name)) {
            (*call)(static_cast<Derived&>(*this), arg);
            return true;
        }
        return Base::CallOperation(name, arg);
    }
    bool HasOperation(std::string_view name) const override {
        return Table().Find(name) != nullptr || Base::HasOperation(name);
    }

private:
    static const OperationTable<Derived>& Table() {
        static const OperationTable<Derived> table = [] {
            OperationTable<Derived> t;
            if constexpr (requires(OperationTable<Derived>& x) { Derived::DeclareOperations(x); })
                Derived::DeclareOperations(t);
            return t;
        }();
        return table;
    }
};

}  // namespace engine
