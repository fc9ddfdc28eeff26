#pragma once
// Sending one UI event to the behaviours of an object. Handlers are active, enabled behaviours
// implementing the interface; each call runs as a hook (exceptions are logged), and an object
// destroyed or deactivated by a handler gets no further calls.

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace engine::ExecuteEvents {

template <typename Handler>
bool HasHandler(const SceneObject& object) {
    for (const auto& c : object.Components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (b && b->IsActiveAndEnabled() && dynamic_cast<Handler*>(b)) return true;
    }
    return false;
}

// The object itself or its nearest ancestor that handles the event; null when none does.
template <typename Handler>
SceneObject* GetEventHandler(SceneObject* start) {
    for (SceneObject* o = start; o; o = o->Parent())
        if (HasHandler<Handler>(*o)) return o;
    return nullptr;
}

// Calls `fn(handler)` for every handler on the object. True when there was at least one.
template <typename Handler, typename Fn>
bool Execute(SceneObject* target, Fn&& fn) {
    if (!target || !target->ActiveInHierarchy()) return false;
    const Ref<SceneObject> guard(target);
    Engine* engine = Engine::CurrentOrNull();
    bool handled = false;
    // By index, re-read each step: a handler may add or remove components.
    for (std::size_t i = 0; guard && i < target->Components().size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(target->Components()[i].get());
        if (!b || !b->IsActiveAndEnabled()) continue;
        auto* handler = dynamic_cast<Handler*>(b);
        if (!handler) continue;
        handled = true;
        if (engine)
            engine->RunHook(*b, "UI event", [&] { fn(*handler); });
        else
            fn(*handler);
    }
    return handled;
}

// Sends the event to the nearest handler at or above `start`; returns the object that got it.
template <typename Handler, typename Fn>
SceneObject* ExecuteHierarchy(SceneObject* start, Fn&& fn) {
    SceneObject* target = GetEventHandler<Handler>(start);
    if (target) Execute<Handler>(target, fn);
    return target;
}

}  // namespace engine::ExecuteEvents
