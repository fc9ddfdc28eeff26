#pragma once
// Scenes are registered by name as builder functions. One scene is active at a time; a second,
// always-loaded scene holds the objects that survive loads.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Scene.h"

namespace engine {

class Engine;

// Thrown by the load operations for a scene name that was never registered.
class SceneLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Progress of a background load.
class AsyncLoad {
public:
    bool IsDone() const { return done_; }
    float Progress() const { return progress_; }
    const std::string& SceneName() const { return scene_; }

private:
    friend class SceneManager;
    std::string scene_;
    bool done_ = false;
    float progress_ = 0;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // The build order gives each scene its build index (0 for the first registered).
    void Register(std::string name, Builder builder);
    bool IsRegistered(std::string_view name) const;
    int BuildIndexOf(std::string_view name) const;  // -1 when unknown
    std::vector<std::string> RegisteredNames() const;

    // Immediate load: happens at the end of the current frame (or at once when no frame is
    // running). Throws SceneLoadError for an unknown name.
    void LoadScene(std::string_view name);
    // Background load: the scene is built during the next frame's end and shown then; the
    // returned progress object tracks it. Throws SceneLoadError for an unknown name.
    std::shared_ptr<const AsyncLoad> LoadSceneAsync(std::string_view name);
    // Runs a pending load now (the engine calls it at the end of each frame).
    void ProcessPendingLoad();
    bool HasPendingLoad() const { return pending_.has_value(); }

    Scene* ActiveScene() const { return active_.get(); }
    Scene& PersistentScene() { return *persistent_; }
    // The loaded scenes, active first, then the persistent one.
    std::vector<Scene*> LoadedScenes() const;
    // Number of completed loads (tests and tools watch it).
    int LoadCount() const { return loadCount_; }

    // Destroys every scene (engine shutdown).
    void UnloadAll();

private:
    struct Entry {
        std::string name;
        Builder builder;
    };
    struct Pending {
        std::string name;
        std::shared_ptr<AsyncLoad> async;
        long requestedFrame = 0;
        bool prepared = false;
    };
    const Entry* FindEntry(std::string_view name) const;
    void DoLoad(const Entry& entry);

    Engine& engine_;
    std::vector<Entry> entries_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::optional<Pending> pending_;
    int loadCount_ = 0;
    bool loading_ = false;
};

}  // namespace engine
