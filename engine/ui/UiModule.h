#pragma once
// The UI module. At FramePhase::UiEvents it fits every root canvas to the screen and the camera,
// then lets the current EventSystem read the pointers and send UI events; at FramePhase::Layout
// it fits the canvases again and runs the layout groups and content size fitters.
//
//   InstallUiModule(engine);

#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace engine {

class Canvas;
class Component;
class EventSystem;
class FontLibrary;
class Graphic;

class UiModule : public EngineModule {
public:
    UiModule();
    ~UiModule() override;

    void Register(Canvas& canvas);
    void Unregister(const Canvas& canvas);
    void Register(EventSystem& eventSystem);
    void Unregister(const EventSystem& eventSystem);
    // Layout groups and content size fitters.
    void RegisterLayout(Behaviour& controller);
    void UnregisterLayout(const Behaviour& controller);

    // Every graphic that exists (raycasts tell graphics from other components by this).
    void RegisterGraphic(const Graphic& graphic);
    void UnregisterGraphic(const Graphic& graphic);
    bool IsGraphic(const Component* component) const { return graphics_.count(component) > 0; }

    // The first enabled event system, or null.
    EventSystem* CurrentEventSystem();

    void FitCanvases();
    void ProcessEvents();
    void RunLayout();

    int CanvasCount();
    int LayoutControllerCount();
    FontLibrary& Fonts() { return *fonts_; }

private:
    template <typename T>
    static void Compact(std::vector<Ref<T>>& list);
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<EventSystem>> eventSystems_;
    std::vector<Ref<Behaviour>> layout_;
    std::unordered_set<const Component*> graphics_;
    std::shared_ptr<FontLibrary> fonts_;  // keeps SDL_ttf up while the module lives
    bool reportedNoEventSystem_ = false;
};

void InstallUiModule(Engine& engine);

// The module of the current engine, or null (logged once per engine) when it is not installed.
UiModule* FindUiModule();

}  // namespace engine
