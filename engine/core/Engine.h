#pragma once
// The engine context: scene manager, clock, dates, random source, input, settings store,
// platform services, resources and the installed modules (render, UI, physics, animation,
// audio). One context is current at a time; tests build a fresh one per case.
//
// Frame order:
//  1. platform events -> input            (Input phase systems)
//  2. UI event dispatch                   (UiEvents)
//  3. 2D trigger contacts                 (Contacts)
//  4. Start for new behaviours, then Update
//  5. sequences waiting a frame/seconds/condition resume; due delayed calls run
//  6. animators advance; animation events  (Animation)
//  7. LateUpdate; layout; render          (Layout, Render)
//  8. end-of-frame sequences resume
//  9. deferred destroys; a requested scene load happens

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"

namespace engine {

class SceneManager;
class FrameClock;
class DateTimeSource;
class Random;
class Input;
class SettingsStore;
class Platform;
class Resources;
class Scheduler;

enum class FramePhase { Input, UiEvents, Contacts, Animation, Layout, Render, AfterRender };

struct EngineConfig {
    bool headless = true;
    // Folder of settings.db; empty: an in-memory store.
    std::filesystem::path dataDir;
    std::filesystem::path assetDir;  // empty: the build's asset folder
    std::uint64_t seed = 1;
    int screenWidth = 1920;
    int screenHeight = 1080;
};

// Base of an installed engine module; destroyed after the scenes.
class EngineModule {
public:
    virtual ~EngineModule() = default;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();

    const EngineConfig& Config() const { return config_; }
    SceneManager& Scenes() { return *scenes_; }
    FrameClock& Clock() { return *clock_; }
    DateTimeSource& Dates() { return *dates_; }
    Random& Rng() { return *random_; }
    Input& GetInput() { return *input_; }
    SettingsStore& Store() { return *store_; }
    Platform& GetPlatform() { return *platform_; }
    void SetPlatform(std::unique_ptr<Platform> platform);
    Resources& Assets() { return *resources_; }
    Scheduler& GetScheduler() { return *scheduler_; }

    // --- Modules and systems --------------------------------------------------------------
    template <typename T>
    T* GetModule() const {
        auto it = modules_.find(std::type_index(typeid(T)));
        return it == modules_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <typename T>
    T& InstallModule(std::unique_ptr<T> module) {
        T& ref = *module;
        modules_[std::type_index(typeid(T))] = std::move(module);
        moduleOrder_.push_back(std::type_index(typeid(T)));
        return ref;
    }
    // A per-frame step of a module, run at its phase in the order added.
    void AddSystem(FramePhase phase, std::string name, std::function<void()> step);

    // --- Running ----------------------------------------------------------------------------
    // One frame: advances the clock by its fixed step (or by realSeconds when given).
    void Frame();
    void Frame(double realSeconds);
    void RunFrames(int count);
    void RunSeconds(double seconds);  // whole frames of the fixed step
    bool InFrame() const { return inFrame_; }

    // Quitting: at the end of this frame every behaviour hears OnApplicationQuit and the
    // store is saved.
    void Quit();
    bool QuitRequested() const { return quitRequested_; }
    bool HasQuit() const { return quitDone_; }
    // Tells every active behaviour; saving is the game's business.
    void NotifyApplicationPause(bool paused);

    // --- Objects ----------------------------------------------------------------------------
    // Active objects of the loaded scenes in hierarchy order (active scene, then survivors).
    std::vector<SceneObject*> ActiveObjects() const;
    template <typename T>
    std::vector<T*> FindActiveComponents() const {
        std::vector<T*> out;
        for (SceneObject* o : ActiveObjects())
            for (const auto& c : o->Components())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // First active object of the loaded scenes carrying a T.
    template <typename T>
    T* FindFirstComponent() const {
        for (SceneObject* o : ActiveObjects())
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // A name without '/' finds the first active object of that name anywhere; a path finds it
    // from a scene root. Active objects only.
    SceneObject* FindObject(std::string_view nameOrPath) const;

    // Runs a behaviour hook, catching what it throws (logged with the object's path).
    void RunHook(Behaviour& behaviour, const char* hookName, const std::function<void()>& hook);
    bool IsRunningHookOf(const SceneObject& subtreeRoot) const;

    void Destroy(Object& target, float delaySeconds);
    void DestroyImmediate(Object& target);
    void FlushDestroys();

    // Frame timing of the last Frame() call, by phase (ms), for diagnostics.
    double LastFrameMilliseconds() const { return lastFrameMs_; }

    // Engine internals: wake up / quiet down a subtree whose active-in-hierarchy state changed.
    void ActivateSubtree(SceneObject& object);
    void DeactivateSubtree(SceneObject& object);

private:
    friend class SceneObject;
    void DestroyObjectNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void EnableBehaviour(Behaviour& b);
    void DisableBehaviour(Behaviour& b);
    void RunSystems(FramePhase phase);
    std::vector<Ref<Behaviour>> CollectEnabledBehaviours() const;

    EngineConfig config_;
    Engine* previous_ = nullptr;
    std::unique_ptr<FrameClock> clock_;
    std::unique_ptr<DateTimeSource> dates_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<SceneManager> scenes_;
    std::unordered_map<std::type_index, std::unique_ptr<EngineModule>> modules_;
    std::vector<std::type_index> moduleOrder_;
    struct System {
        FramePhase phase;
        std::string name;
        std::function<void()> step;
    };
    std::vector<System> systems_;
    struct PendingDestroy {
        std::shared_ptr<ObjectToken> token;
        double at;
    };
    std::vector<PendingDestroy> pendingDestroys_;
    std::vector<Behaviour*> hookStack_;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    bool quitDone_ = false;
    double lastFrameMs_ = 0;
};

}  // namespace engine
