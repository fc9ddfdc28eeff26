/*
 * Switches between scenes that registered functions build. A request is only stored, one at a
 * time; ProcessPendingLoad takes it, and DoLoad destroys the old scene, runs the builder and then
 * activates the new roots. The persistent scene exists from construction on and is emptied by
 * UnloadAll, not by a load. A scene has to be registered before it can be requested.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/time/FrameClock.h"

namespace engine {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    // No builder runs for this scene, so it counts as loaded at once.
    persistent_->loaded_ = true;
}

SceneManager::~SceneManager() = default;

// A known name gets its builder swapped in place and so keeps its build index.
void SceneManager::Register(std::string name, Builder builder) {
    for (auto& e : entries_)
        if (e.name == name) {
            e.builder = std::move(builder);
            return;
        }
    entries_.push_back({std::move(name), std::move(builder)});
}

bool SceneManager::IsRegistered(std::string_view name) const { return FindEntry(name) != nullptr; }

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> SceneManager::RegisteredNames() const {
    std::vector<std::string> names;
    for (const auto& e : entries_) names.push_back(e.name);
    return names;
}

// The result points into entries_. Don't keep it across a Register call that adds a name, since
// that can move the entries.
const SceneManager::Entry* SceneManager::FindEntry(std::string_view name) const {
    for (const auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

namespace {
std::string UnknownSceneMessage(std::string_view name) {
    return "Scene '" + std::string(name) +
           "' couldn't be loaded because it has not been added to the build settings";
}
}  // namespace

// The latest request wins: a scene still pending is replaced and never built.
void SceneManager::LoadScene(std::string_view name) {
    if (!FindEntry(name)) throw SceneLoadError(UnknownSceneMessage(name));
    if (pending_) Log::Debug("Scene load of " + pending_->name + " replaced by " + std::string(name));
    pending_ = Pending{std::string(name), nullptr, engine_.Clock().FrameCount()};
    // Outside a frame there is no frame end to wait for, so the load runs here. A request made
    // during a load stays pending until the next ProcessPendingLoad.
    if (!engine_.InFrame() && !loading_) ProcessPendingLoad();
}

std::shared_ptr<const AsyncLoad> SceneManager::LoadSceneAsync(std::string_view name) {
    if (!FindEntry(name)) throw SceneLoadError(UnknownSceneMessage(name));
    auto async = std::make_shared<AsyncLoad>();
    async->scene_ = std::string(name);
    pending_ = Pending{std::string(name), async, engine_.Clock().FrameCount()};
    return async;
}

// An immediate request is done in one call. A background request needs two: the first sets
// progress to 0.9, the second builds the scene and sets it to 1.
void SceneManager::ProcessPendingLoad() {
    if (!pending_ || loading_) return;
    if (pending_->async && !pending_->prepared) {
        // Background loads finish a frame later; the old scene keeps running meanwhile.
        pending_->async->progress_ = 0.9f;
        pending_->prepared = true;
        return;
    }
    // Emptied before the build, so that a request made by the builder is kept and not wiped
    // afterwards.
    Pending p = std::move(*pending_);
    pending_.reset();
    const Entry* entry = FindEntry(p.name);
    if (!entry) return;  // unregistered since the request
    DoLoad(*entry);
    if (p.async) {
        p.async->progress_ = 1.0f;
        p.async->done_ = true;
    }
}

void SceneManager::DoLoad(const Entry& entry) {
    loading_ = true;
    if (active_) {
        // Objects of the old scene go; survivors live in the persistent scene.
        while (!active_->roots_.empty()) {
            SceneObject& root = *active_->roots_.back();
            engine_.DestroyImmediate(root);
            // The root may be gone by now, so only its address is compared. Removing one that is
            // still last keeps the loop from running forever.
            if (!active_->roots_.empty() && active_->roots_.back().get() == &root)
                active_->roots_.pop_back();  // refused above (can't happen outside hooks)
        }
        active_.reset();
    }
    active_ = std::make_unique<Scene>(entry.name, BuildIndexOf(entry.name));
    // After a failure the scene goes on with the objects built so far. Catching also ensures that
    // loading_ is reset below; left true, it would block later loads.
    try {
        entry.builder(*active_);
    } catch (const std::exception& ex) {
        Log::Error("Building scene " + entry.name + " failed: " + ex.what());
    }
    active_->loaded_ = true;
    // Activation may change the root list, so the loop runs over a copy and tests each entry again
    // before using it.
    std::vector<Ref<SceneObject>> roots;
    for (const auto& r : active_->roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (r && r->ActiveSelf()) engine_.ActivateSubtree(*r);
    ++loadCount_;
    loading_ = false;
    Log::Debug("Loaded scene " + entry.name);
}

// While its builder runs, the active scene is left out, because loaded_ is set afterwards.
std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> out;
    if (active_ && active_->loaded_) out.push_back(active_.get());
    out.push_back(persistent_.get());
    return out;
}

// The persistent scene is emptied but kept, so PersistentScene() stays valid; the active scene
// becomes null.
void SceneManager::UnloadAll() {
    pending_.reset();
    for (Scene* scene : {active_.get(), persistent_.get()}) {
        if (!scene) continue;
        while (!scene->roots_.empty()) {
            SceneObject& root = *scene->roots_.back();
            engine_.DestroyImmediate(root);
            if (!scene->roots_.empty() && scene->roots_.back().get() == &root) scene->roots_.pop_back();
        }
    }
    active_.reset();
}

}  // namespace engine
