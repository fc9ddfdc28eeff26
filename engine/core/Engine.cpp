/*
 * Drives the game frame by frame and carries its objects from Awake to OnDestroy. Frame advances
 * the clock, then runs input, Start and Update, resumed sequences, LateUpdate, rendering, deferred
 * destroys and a pending scene load, in that order. Behaviour hooks go through RunHook, which
 * keeps a stack of the running ones; DestroyImmediate reads it to postpone a destroy that would
 * free an object whose code is still running. Since hooks may destroy or disable objects, the
 * loops around them use snapshots of Ref handles and check each again before use.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/DateTime.h"
#include "engine/time/FrameClock.h"
#include "engine/time/Random.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

std::filesystem::path DefaultAssetDir() {
    // A non-empty environment variable wins over the folder compiled in under the same name.
    if (const char* env = std::getenv("MB_ASSET_DIR"); env && *env) return env;
    return MB_ASSET_DIR;
}
}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    // Engines nest like a stack: the newest is current and remembers the one before it, so they
    // must be destroyed in reverse order of creation.
    previous_ = g_current;
    g_current = this;
    clock_ = std::make_unique<FrameClock>();
    dates_ = std::make_unique<DateTimeSource>();
    random_ = std::make_unique<Random>(config_.seed);
    input_ = std::make_unique<Input>();
    platform_ = std::make_unique<Platform>();
    platform_->SetScreenSize(config_.screenWidth, config_.screenHeight);
    if (config_.dataDir.empty())
        store_ = std::make_unique<SettingsStore>();
    else
        store_ = std::make_unique<SettingsStore>(config_.dataDir / "settings.db");
    resources_ = std::make_unique<Resources>(config_.assetDir.empty() ? DefaultAssetDir()
                                                                       : config_.assetDir);
    scheduler_ = std::make_unique<Scheduler>(*this);
    scenes_ = std::make_unique<SceneManager>(*this);
    Log::SetFrameCounter(clock_->FrameCounter());
}

Engine::~Engine() {
    // Scenes go first (their behaviours may still talk to modules), then the modules in
    // reverse order of installation.
    scenes_->UnloadAll();
    scheduler_->Clear();
    for (auto it = moduleOrder_.rbegin(); it != moduleOrder_.rend(); ++it) modules_.erase(*it);
    // Scenes are released before the scheduler because ~Behaviour still asks the current engine's
    // scheduler to forget it. For the same reason g_current changes only further down.
    scenes_.reset();
    scheduler_.reset();
    resources_.reset();
    // The log's frame counter belongs to clock_, which dies after this body, so it is detached
    // here and then pointed at the outer engine's clock, if there is one.
    Log::SetFrameCounter(nullptr);
    g_current = previous_;
    if (g_current) Log::SetFrameCounter(g_current->clock_->FrameCounter());
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("No engine context is current");
    return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

void Engine::SetPlatform(std::unique_ptr<Platform> platform) {
    // A null platform is ignored, so GetPlatform() keeps an object to return.
    if (platform) platform_ = std::move(platform);
}

void Engine::AddSystem(FramePhase phase, std::string name, std::function<void()> step) {
    systems_.push_back({phase, std::move(name), std::move(step)});
}

void Engine::RunSystems(FramePhase phase) {
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].phase != phase) continue;
        // Caught per step: one failing system is logged and the later ones of the phase still run.
        try {
            systems_[i].step();
        } catch (const std::exception& ex) {
            Log::Error("Exception in " + systems_[i].name + ": " + ex.what());
        }
    }
}

// --- Hooks ------------------------------------------------------------------------------------

void Engine::RunHook(Behaviour& behaviour, const char* hookName, const std::function<void()>& hook) {
    // Hooks nest, for example when an Awake enables another behaviour, hence a stack. Both
    // handlers below swallow what the hook throws, so the matching pop is reached and the entry
    // doesn't linger.
    hookStack_.push_back(&behaviour);
    try {
        hook();
    } catch (const std::exception& ex) {
        Log::Error(std::string("Exception in ") + hookName + " of " + behaviour.TypeName() + " on " +
                   (behaviour.OwnerPtr() ? behaviour.Owner().Path() : std::string("?")) + ": " +
                   ex.what());
    } catch (...) {
        Log::Error(std::string("Unknown exception in ") + hookName + " of " +
                   behaviour.TypeName() + " on " +
                   (behaviour.OwnerPtr() ? behaviour.Owner().Path() : std::string("?")));
    }
    hookStack_.pop_back();
}

bool Engine::IsRunningHookOf(const SceneObject& subtreeRoot) const {
    return std::any_of(hookStack_.begin(), hookStack_.end(), [&](Behaviour* b) {
        return b->OwnerPtr() && b->Owner().IsChildOf(subtreeRoot);
    });
}

// --- Activation -------------------------------------------------------------------------------

namespace {
// Objects of a subtree that are active in the hierarchy, pre-order, as handles.
void CollectActive(SceneObject& object, std::vector<Ref<SceneObject>>& out) {
    // An inactive object hides its whole subtree, even children whose own flag is on.
    if (!object.ActiveSelf()) return;
    out.emplace_back(&object);
    for (const auto& child : object.Children()) CollectActive(*child, out);
}
// Handles rather than pointers, because the hooks run over this list may remove components.
std::vector<Ref<Behaviour>> BehavioursOf(const SceneObject& object) {
    std::vector<Ref<Behaviour>> out;
    for (const auto& c : object.Components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.emplace_back(b);
    return out;
}
}  // namespace

void Engine::EnableBehaviour(Behaviour& b) {
    if (b.destroyed_) return;
    // Awake depends on the object being active, not on the behaviour's enabled flag, so a disabled
    // behaviour still awakes here. It then waits for SetEnabled(true) to get its OnEnable.
    if (!b.awoken_) {
        b.awoken_ = true;
        RunHook(b, "Awake", [&b] { b.Awake(); });
    }
    // Everything is tested again because Awake may have disabled the behaviour, deactivated its
    // object, or already triggered OnEnable through a nested call.
    if (b.enabled_ && !b.enabledCalled_ && !b.destroyed_ && b.OwnerPtr() &&
        b.Owner().ActiveInHierarchy()) {
        b.enabledCalled_ = true;
        RunHook(b, "OnEnable", [&b] { b.OnEnable(); });
    }
}

void Engine::DisableBehaviour(Behaviour& b) {
    if (!b.enabledCalled_) return;
    // Cleared before the hook, so a nested deactivation returns at the check above and OnDisable
    // isn't run twice.
    b.enabledCalled_ = false;
    RunHook(b, "OnDisable", [&b] { b.OnDisable(); });
}

void Engine::ActivateSubtree(SceneObject& object) {
    std::vector<Ref<SceneObject>> objects;
    CollectActive(object, objects);
    for (auto& o : objects) {
        if (!o || !o->ActiveInHierarchy()) continue;
        for (auto& b : BehavioursOf(*o)) {
            // An earlier behaviour's hook may have destroyed this one or switched the object off;
            // the rest of its behaviours are then left alone.
            if (!b || !o || !o->ActiveInHierarchy()) continue;
            EnableBehaviour(*b);
        }
    }
}

void Engine::DeactivateSubtree(SceneObject& object) {
    // The flag is already off; every object below that was active goes quiet.
    std::vector<Ref<SceneObject>> objects;
    // Added directly: with its own flag already off, CollectActive would return at once and skip
    // the whole subtree.
    objects.emplace_back(&object);
    for (const auto& child : object.Children()) CollectActive(*child, objects);
    for (auto& o : objects) {
        if (!o) continue;
        for (auto& b : BehavioursOf(*o)) {
            if (!b) continue;
            scheduler_->StopAll(*b);  // sequences end with their object's deactivation
            DisableBehaviour(*b);
        }
    }
}

// --- Destruction ------------------------------------------------------------------------------

void Engine::Destroy(Object& target, float delaySeconds) {
    // A repeated immediate request is dropped. A delayed one doesn't set the flag, so a later
    // immediate request can still overtake it; the delayed entry then finds its token empty and is
    // skipped.
    if (target.destroyRequested_ && delaySeconds <= 0) return;
    if (delaySeconds <= 0) target.destroyRequested_ = true;
    // At clock time 10, a delay of 2.5 is due at 12.5, and a negative delay at 10. The entry holds
    // the token, not the object, so the object may go earlier.
    pendingDestroys_.push_back({target.Token(), clock_->Time() + std::max(0.0f, delaySeconds)});
}

void Engine::DestroyImmediate(Object& target) {
    if (auto* object = dynamic_cast<SceneObject*>(&target)) {
        if (IsRunningHookOf(*object)) {
            Log::Error("DestroyImmediate of " + object->Path() +
                       " while its own code runs; destroying it at the end of the frame instead");
            Destroy(target, 0);
            return;
        }
        DestroyObjectNow(*object);
    } else if (auto* component = dynamic_cast<Component*>(&target)) {
        auto* b = dynamic_cast<Behaviour*>(component);
        // Only the component's own hooks block it; another behaviour on the same object may remove
        // it at once.
        if (b && std::find(hookStack_.begin(), hookStack_.end(), b) != hookStack_.end()) {
            Log::Error("DestroyImmediate of a " + b->TypeName() +
                       " inside its own hook; destroying it at the end of the frame instead");
            Destroy(target, 0);
            return;
        }
        DestroyComponentNow(*component);
    }
}

void Engine::DestroyObjectNow(SceneObject& object) {
    // The whole subtree is marked before any hook runs, so an OnDestroy that destroys this object
    // or one below it returns here instead of starting over.
    if (object.destroying_) return;
    Ref<SceneObject> self(&object);
    std::vector<Ref<SceneObject>> all;
    object.Walk([&](SceneObject& o) {
        o.destroying_ = true;
        all.emplace_back(&o);
        return true;
    });
    // Disable what is running, then tell everything that awoke that it is going.
    if (object.ActiveInHierarchy()) {
        // Cleared first because DeactivateSubtree expects the flag to be off, and so that
        // OnDisable hooks already see the subtree as inactive.
        object.activeSelf_ = false;
        DeactivateSubtree(object);
    }
    for (auto& o : all) {
        if (!o) continue;
        for (auto& b : BehavioursOf(*o)) {
            if (!b) continue;
            scheduler_->ForgetOwner(*b);
            if (b->awoken_ && !b->destroyed_) {
                // Set before the hook so that OnDestroy can't run twice.
                b->destroyed_ = true;
                RunHook(*b, "OnDestroy", [&b] { b->OnDestroy(); });
            }
            // Reached after the hook, which may have removed the behaviour, hence the check. One
            // that never awoke gets only the flag, which keeps EnableBehaviour from waking it.
            if (b) b->destroyed_ = true;
        }
    }
    if (!self) return;
    // Detaching hands over ownership, so the parent no longer lists the object when its destructor
    // runs.
    std::unique_ptr<SceneObject> owned = self->DetachFromParent();
    owned.reset();  // children, components and tokens go here
}

void Engine::DestroyComponentNow(Component& component) {
    SceneObject* owner = component.OwnerPtr();
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        Ref<Behaviour> ref(b);
        scheduler_->ForgetOwner(*b);
        DisableBehaviour(*b);
        // OnDisable may have removed the component. The raw pointer b is used only after ref
        // confirms it still exists; the same check follows OnDestroy.
        if (ref && b->awoken_ && !b->destroyed_) {
            b->destroyed_ = true;
            RunHook(*b, "OnDestroy", [b] { b->OnDestroy(); });
        }
        if (!ref) return;
        b->destroyed_ = true;
    }
    if (owner) owner->RemoveComponent(component).reset();
}

void Engine::FlushDestroys() {
    // The small slack covers rounding in the summed frame time: an entry due at 2.0 is taken when
    // the clock reads 1.9999999.
    const double now = clock_->Time() + 1e-6;
    // Destroys requested by OnDestroy hooks are flushed in the same pass.
    for (int pass = 0; pass < 16; ++pass) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& p : pendingDestroys_) (p.at <= now ? due : later).push_back(p);
        // The list is replaced before anything is destroyed, so requests made by hooks collect in
        // pendingDestroys_ for the next pass. After 16 passes the remainder waits for the next
        // flush, which bounds hooks that keep requesting more.
        pendingDestroys_ = std::move(later);
        if (due.empty()) break;
        for (auto& p : due) {
            Object* target = p.token->object;
            if (!target) continue;
            if (auto* object = dynamic_cast<SceneObject*>(target))
                DestroyObjectNow(*object);
            else if (auto* component = dynamic_cast<Component*>(target))
                DestroyComponentNow(*component);
        }
    }
}

// --- Frame ------------------------------------------------------------------------------------

std::vector<SceneObject*> Engine::ActiveObjects() const {
    std::vector<SceneObject*> out;
    for (Scene* scene : scenes_->LoadedScenes())
        for (const auto& root : scene->Roots())
            root->Walk([&](SceneObject& o) {
                if (!o.ActiveSelf()) return false;
                out.push_back(&o);
                return true;
            });
    return out;
}

std::vector<Ref<Behaviour>> Engine::CollectEnabledBehaviours() const {
    // Selects by enabledCalled_, not the enabled flag, so a behaviour gets no frame hooks before
    // its OnEnable.
    std::vector<Ref<Behaviour>> out;
    for (SceneObject* o : ActiveObjects())
        for (const auto& c : o->Components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->enabledCalled_)
                out.emplace_back(b);
    return out;
}

SceneObject* Engine::FindObject(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        // "/Menu/Play" and "Menu/Play" both look for "Play" under the root "Menu". If that root
        // lacks it, or it is inactive, the search goes on with further roots of the same name.
        if (!path.empty() && path.front() == '/') path.remove_prefix(1);
        const auto slash = path.find('/');
        const std::string_view rootName = path.substr(0, slash);
        for (Scene* scene : scenes_->LoadedScenes())
            for (const auto& root : scene->Roots()) {
                if (root->Name() != rootName) continue;
                SceneObject* found = root->Find(path.substr(slash + 1));
                if (found && found->ActiveInHierarchy()) return found;
            }
        return nullptr;
    }
    for (SceneObject* o : ActiveObjects())
        if (o->Name() == nameOrPath) return o;
    return nullptr;
}

void Engine::Frame() { Frame(clock_->FixedStep()); }

void Engine::Frame(double realSeconds) {
    if (quitDone_) return;
    const auto started = std::chrono::steady_clock::now();
    inFrame_ = true;
    // The clock moves first, so input, hooks and the scheduler see the same time throughout the
    // frame.
    clock_->AdvanceBy(realSeconds);

    input_->BeginFrame();
    RunSystems(FramePhase::Input);
    RunSystems(FramePhase::UiEvents);
    RunSystems(FramePhase::Contacts);

    {
        // One snapshot serves both loops: all its Starts run before its first Update, and a
        // behaviour enabled meanwhile waits for the next frame.
        const auto behaviours = CollectEnabledBehaviours();
        for (const auto& ref : behaviours) {
            Behaviour* b = ref.Get();
            if (!b || !b->enabledCalled_ || b->started_) continue;
            // Set before the hook, so a Start that throws is not repeated next frame.
            b->started_ = true;
            RunHook(*b, "Start", [b] { b->Start(); });
        }
        for (const auto& ref : behaviours) {
            Behaviour* b = ref.Get();
            if (!b || !b->enabledCalled_ || !b->started_) continue;
            RunHook(*b, "Update", [b] { b->Update(); });
        }
    }

    scheduler_->ResumeAfterUpdate();
    RunSystems(FramePhase::Animation);

    // A fresh snapshot may include behaviours enabled during Update; the started_ check keeps
    // LateUpdate from running ahead of their Start.
    for (const auto& ref : CollectEnabledBehaviours()) {
        Behaviour* b = ref.Get();
        if (!b || !b->enabledCalled_ || !b->started_) continue;
        RunHook(*b, "LateUpdate", [b] { b->LateUpdate(); });
    }
    RunSystems(FramePhase::Layout);
    RunSystems(FramePhase::Render);
    RunSystems(FramePhase::AfterRender);

    scheduler_->ResumeEndOfFrame();

    // Due destroys finish before a scene load, so their hooks still run in the old scene.
    FlushDestroys();
    scenes_->ProcessPendingLoad();
    inFrame_ = false;

    // Quit() only sets a flag, so the frame completes first. The store is saved after the quit
    // hooks, which keeps what they write; from then on Frame() returns at once.
    if (quitRequested_ && !quitDone_) {
        for (const auto& ref : CollectEnabledBehaviours())
            if (Behaviour* b = ref.Get()) RunHook(*b, "OnApplicationQuit", [b] { b->OnApplicationQuit(); });
        store_->Save();
        quitDone_ = true;
        Log::Info("Application quit");
    }
    lastFrameMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !quitDone_; ++i) Frame();
}

void Engine::RunSeconds(double seconds) {
    // Rounds to the nearest whole frame: with a step of 0.3, 0.5 seconds is about 1.67 steps and
    // runs 2 frames.
    const int frames = static_cast<int>(seconds / clock_->FixedStep() + 0.5);
    RunFrames(frames);
}

void Engine::Quit() { quitRequested_ = true; }

void Engine::NotifyApplicationPause(bool paused) {
    // Runs the hooks right away rather than at a frame phase.
    for (const auto& ref : CollectEnabledBehaviours())
        if (Behaviour* b = ref.Get())
            RunHook(*b, "OnApplicationPause", [b, paused] { b->OnApplicationPause(paused); });
}

}  // namespace engine
