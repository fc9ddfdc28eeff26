/*
 * Tracks the live canvases, event systems, layout controllers and graphics, and drives them each
 * frame. Objects enter and leave through the Register and Unregister calls, and InstallUiModule
 * also gathers what the loaded scenes already hold before it hooks the module into two frame
 * phases. The first three kinds are held as Refs that may go empty, so the methods that walk or
 * count them drop or skip empty ones, while graphics are plain addresses used for lookup alone.
 */
#include "engine/ui/UiModule.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

UiModule::UiModule() : fonts_(FontLibrary::Acquire()) {}
UiModule::~UiModule() = default;

template <typename T>
void UiModule::Compact(std::vector<Ref<T>>& list) {
    // Keeps the order of the refs that remain, which matters for event systems, since the first
    // enabled one wins.
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

template <typename T>
static void AddOnce(std::vector<Ref<T>>& list, T& item) {
    // Registering the same item twice leaves one entry, so a canvas that joins again is not
    // refitted twice in one pass.
    for (const auto& r : list)
        if (r.Get() == &item) return;
    list.emplace_back(&item);
}

template <typename T>
static void RemoveItem(std::vector<Ref<T>>& list, const T& item) {
    // Empty refs go out along with the item, and an item that is not listed is no error.
    std::erase_if(list, [&](const Ref<T>& r) { return !r || r.Get() == &item; });
}

void UiModule::Register(Canvas& canvas) {
    AddOnce(canvases_, canvas);
}
void UiModule::Unregister(const Canvas& canvas) {
    RemoveItem(canvases_, canvas);
}
void UiModule::RegisterGraphic(const Graphic& graphic) {
    // The cast fixes which address is stored: IsGraphic looks up a Component pointer, and both
    // sides must agree on it. Nothing clears stale addresses here, so a graphic has to be
    // unregistered before it dies.
    graphics_.insert(static_cast<const Component*>(&graphic));
}
void UiModule::UnregisterGraphic(const Graphic& graphic) {
    graphics_.erase(static_cast<const Component*>(&graphic));
}
void UiModule::Register(EventSystem& eventSystem) {
    AddOnce(eventSystems_, eventSystem);
}
void UiModule::Unregister(const EventSystem& eventSystem) {
    RemoveItem(eventSystems_, eventSystem);
}
void UiModule::RegisterLayout(Behaviour& controller) {
    AddOnce(layout_, controller);
}
void UiModule::UnregisterLayout(const Behaviour& controller) {
    RemoveItem(layout_, controller);
}

EventSystem* UiModule::CurrentEventSystem() {
    // Registration order decides between several enabled event systems. Empty refs are skipped, so
    // this works without a Compact first.
    for (const auto& r : eventSystems_)
        if (r && r->IsActiveAndEnabled()) return r.Get();
    return nullptr;
}

void UiModule::FitCanvases() {
    Compact(canvases_);
    // By index: fitting moves transforms only, but stay safe against re-registration.
    for (std::size_t i = 0; i < canvases_.size(); ++i)
        if (Canvas* c = canvases_[i].Get(); c && c->IsActiveAndEnabled()) c->Refit();
}

void UiModule::ProcessEvents() {
    Compact(eventSystems_);
    EventSystem* current = CurrentEventSystem();
    if (!current) {
        // Warns once per gap, and only when there are canvases that could miss input. The flag is
        // reset as soon as an event system is found, so losing it later warns again.
        if (!reportedNoEventSystem_ && !canvases_.empty()) {
            Log::Warning("No EventSystem in the loaded scenes; UI input is ignored");
            reportedNoEventSystem_ = true;
        }
        return;
    }
    reportedNoEventSystem_ = false;
    // As a hook of the event system: a handler can't destroy it while it is sending.
    if (Engine* engine = Engine::CurrentOrNull())
        engine->RunHook(*current, "UI events", [current] { current->Process(); });
}

void UiModule::RunLayout() {
    Compact(layout_);
    LayoutRebuilder::Run(layout_);
}

int UiModule::CanvasCount() {
    Compact(canvases_);
    return static_cast<int>(canvases_.size());
}

int UiModule::LayoutControllerCount() {
    Compact(layout_);
    return static_cast<int>(layout_.size());
}

void InstallUiModule(Engine& engine) {
    if (engine.GetModule<UiModule>()) {
        Log::Warning("The UI module is installed already");
        return;
    }
    // Both systems below capture this reference, so the module has to live as long as they can
    // run.
    auto& module = engine.InstallModule(std::make_unique<UiModule>());
    // What already exists (scenes loaded before the module) joins in.
    for (Scene* scene : engine.Scenes().LoadedScenes())
        for (const auto& root : scene->Roots())
            root->Walk([&module](SceneObject& o) {
                for (const auto& c : o.Components()) {
                    // Graphics join even when disabled, because the set stands for those that
                    // exist; the other kinds join only while active and enabled.
                    if (auto* g = dynamic_cast<Graphic*>(c.get())) module.RegisterGraphic(*g);
                    auto* b = dynamic_cast<Behaviour*>(c.get());
                    if (!b || !b->IsActiveAndEnabled()) continue;
                    // Separate tests rather than an else chain, since one behaviour may be of
                    // several kinds.
                    if (auto* canvas = dynamic_cast<Canvas*>(b)) module.Register(*canvas);
                    if (auto* es = dynamic_cast<EventSystem*>(b)) module.Register(*es);
                    if (dynamic_cast<ILayoutController*>(b)) module.RegisterLayout(*b);
                }
                return true;
            });
    engine.AddSystem(FramePhase::UiEvents, "UI events", [&module] {
        module.FitCanvases();
        module.ProcessEvents();
    });
    // Canvases are fitted again because event handlers, or whatever ran between the two phases,
    // may have added or changed some.
    engine.AddSystem(FramePhase::Layout, "UI layout", [&module] {
        module.FitCanvases();
        module.RunLayout();
    });
}

UiModule* FindUiModule() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    if (auto* module = engine->GetModule<UiModule>()) return module;
    // One line per engine context, not per caller.
    static const Engine* reportedFor = nullptr;
    if (reportedFor != engine) {
        reportedFor = engine;
        Log::Warning("The UI module is not installed; canvases, layout and UI events do nothing");
    }
    return nullptr;
}

}  // namespace engine
