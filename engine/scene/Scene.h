/*
 * Declares a named container that owns its root objects. Any code can create and look up objects,
 * while moving roots in or out and marking the scene as loaded is left to the friends. Pointers
 * and references handed out don't own anything and end with the object.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    // New objects are given this scene's address, so it must not be copied; deleting the copy
    // operations rules out moving as well.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    // A scene is loaded once its builder has run and its objects have awoken.
    bool IsLoaded() const { return loaded_; }

    SceneObject& CreateObject(std::string name);
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
    std::size_t RootCount() const { return roots_.size(); }
    // Path from a root: "Canvas/PopUps/PopUpMessage". Includes inactive objects.
    SceneObject* Find(std::string_view path) const;

private:
    friend class SceneObject;
    friend class SceneManager;
    friend class Engine;
    friend SceneObject& Instantiate(const SceneObject&, SceneObject*, bool);
    friend void DontDestroyOnLoad(SceneObject&);
    // A negative or too large index appends.
    void AdoptRoot(std::unique_ptr<SceneObject> object, int index = -1);
    std::unique_ptr<SceneObject> ReleaseRoot(SceneObject& object);
    int RootIndex(const SceneObject& object) const;

    std::string name_;
    int buildIndex_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
