#include "engine/anim/AnimationBindings.h"

#include <map>
#include <memory>

namespace engine {

// Registers the bindings of the engine's own render and UI components (BuiltInBindings.cpp).
void RegisterBuiltInAnimationBindings();

namespace {
struct Registry {
    // Keyed by (type, property); the bindings sit behind pointers so lookups stay valid while
    // others are added.
    std::map<std::pair<std::string, std::string>, std::unique_ptr<FloatBinding>, std::less<>> map;
};

Registry& Storage() {
    static Registry registry;
    return registry;
}

// The built-ins go in before the first lookup or registration, so a module's own registration
// of the same key wins over them.
void EnsureBuiltIns() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterBuiltInAnimationBindings();
}

Registry& TheRegistry() {
    EnsureBuiltIns();
    return Storage();
}
}  // namespace

void AnimationBindings::Register(FloatBinding binding) {
    auto key = std::make_pair(binding.typeName, binding.property);
    auto& slot = TheRegistry().map[key];
    if (slot)
        *slot = std::move(binding);
    else
        slot = std::make_unique<FloatBinding>(std::move(binding));
}

const FloatBinding* AnimationBindings::Find(std::string_view typeName, std::string_view property) {
    auto& map = TheRegistry().map;
    auto it = map.find(std::make_pair(std::string(typeName), std::string(property)));
    return it == map.end() ? nullptr : it->second.get();
}

}  // namespace engine
