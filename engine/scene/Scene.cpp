/*
 * Owns the top-level objects of one scene and finds objects by path; deeper ones are reached
 * through their root. Roots enter through CreateObject or AdoptRoot and leave through ReleaseRoot,
 * and their order in the list is the order in which Find tries them.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() { roots_.clear(); }

// The returned reference survives growth of the list, because the vector moves the owning pointers
// and not the objects.
SceneObject& Scene::CreateObject(std::string name) {
    auto object = SceneObject::CreateDetached(std::move(name));
    SceneObject& ref = *object;
    object->SetSceneRecursive(this);
    roots_.push_back(std::move(object));
    return ref;
}

// Root names may repeat: if the first "Canvas" has no "PopUps", the next "Canvas" is tried.
SceneObject* Scene::Find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& root : roots_) {
        if (root->Name() != rootName) continue;
        if (slash == std::string_view::npos) return root.get();
        if (SceneObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void Scene::AdoptRoot(std::unique_ptr<SceneObject> object, int index) {
    if (index < 0 || index > static_cast<int>(roots_.size()))
        roots_.push_back(std::move(object));
    else
        roots_.insert(roots_.begin() + index, std::move(object));
}

std::unique_ptr<SceneObject> Scene::ReleaseRoot(SceneObject& object) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& p) { return p.get() == &object; });
    if (it == roots_.end()) return nullptr;
    // Moved out before the erase, which would otherwise destroy the object.
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

int Scene::RootIndex(const SceneObject& object) const {
    for (std::size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i].get() == &object) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
