/*
 * Resolves a component's transform and name through its owner, and shortens C++ type names for
 * logs.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/SceneObject.h"

namespace engine {

// Needs an attached component; Name() below also works without an owner.
Transform& Component::GetTransform() const { return owner_->GetTransform(); }

const std::string& Component::Name() const {
    static const std::string none;
    return owner_ ? owner_->Name() : none;
}

std::string DemangledTypeName(const std::type_info& info) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : info.name();
    // __cxa_demangle allocates with malloc; free accepts the null of a failed call.
    std::free(demangled);
    // Logs read better with the bare class name: drop namespaces (outside template arguments).
    int depth = 0;
    std::size_t cut = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        // "engine::BehaviourOf<engine::Door>" sets cut to 8 and gives "BehaviourOf<engine::Door>".
        if (depth == 0 && name.compare(i, 2, "::") == 0) cut = i + 2;
    }
    return name.substr(cut);
}

}  // namespace engine
