/*
 * Delivers a stored call according to what its target turns out to be: a behaviour runs the named
 * operation, while a scene object handles SetActive itself and passes other names on as messages.
 * Failures are logged rather than returned.
 */
#include "engine/ui/UiEvent.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

void PersistentCall::Invoke() const {
    Object* t = target.Get();
    if (!t) {
        Log::Warning("A UI listener's target is gone; " + operation + " is not called");
        return;
    }
    if (auto* b = dynamic_cast<Behaviour*>(t)) {
        // Starts true, so a hook that ends before assigning it isn't reported as a missing
        // operation.
        bool found = true;
        if (Engine* e = Engine::CurrentOrNull())
            e->RunHook(*b, "UI listener", [&] { found = b->CallOperation(operation, argument); });
        else
            found = b->CallOperation(operation, argument);
        if (!found)
            Log::Error(b->TypeName() + " on " +
                       (b->OwnerPtr() ? b->Owner().Path() : std::string("?")) +
                       " has no operation " + operation);
        return;
    }
    if (auto* o = dynamic_cast<SceneObject*>(t)) {
        if (operation == "SetActive") {
            o->SetActive(OpArgToInt(argument) != 0);
            return;
        }
        // A count of zero means that no behaviour took the message.
        if (o->SendMessage(operation, argument) == 0)
            Log::Error("No behaviour on " + o->Path() + " has the operation " + operation);
        return;
    }
    Log::Error("A UI listener's target can't take the operation " + operation);
}

void PersistentCall::Remap(const CloneMap& map) {
    target = map.Remap(target);
    // The argument can be an object reference too, and must follow the copy just as the target
    // does.
    if (auto* ref = std::get_if<Ref<Object>>(&argument)) *ref = map.Remap(*ref);
}

}  // namespace engine
