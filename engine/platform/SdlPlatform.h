#pragma once
// The device services and the event pump over SDL. Windowed, it owns the game's window;
// headless, it has none (URLs are only logged) but still pumps SDL events, so input can be
// fed through SDL's queue.
//
// Call PumpEvents() before every Engine::Frame(): the frame applies queued input first
// (Input::BeginFrame runs before any Input-phase system), so events pumped inside the frame
// would arrive one frame late.
//
//   auto& platform = InstallSdlPlatform(engine, SdlPlatformConfig::Windowed());
//   InstallRenderModule(engine);  // Auto: draws into platform.Window() unless the engine is
//   headless while (!engine.HasQuit()) { platform.PumpEvents(); engine.Frame(seconds); }

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlSubsystem.h"
#include "engine/platform/SdlWindow.h"

union SDL_Event;
struct _SDL_Haptic;

namespace engine {

class Engine;

struct SdlPlatformConfig {
    bool windowed = false;
    SdlWindowConfig window;

    // A window of this size (0, 0: 1920 x 1080 when the desktop has room, else 1280 x 720).
    static SdlPlatformConfig Windowed(int width = 0, int height = 0);
};

class SdlPlatform : public Platform {
public:
    SdlPlatform(Engine& engine, const SdlPlatformConfig& config = {});
    ~SdlPlatform() override;

    // Only web and store addresses are handed to the system (never files or programs).
    void OpenURL(const std::string& url) override;
    void Vibrate() override;
    void SetKeepScreenAwake(bool awake) override;

    // Null when headless (or when the window could not be opened).
    const std::shared_ptr<SdlWindow>& Window() const { return window_; }
    bool Windowed() const { return window_ != nullptr; }
    bool Paused() const { return paused_; }
    // True once after each press of F12, the desktop's screenshot key.
    bool TakeScreenshotRequest() { return std::exchange(screenshotRequested_, false); }

    // Drains SDL's event queue into the engine's input and window state.
    void PumpEvents();
    // Maps one SDL event (PumpEvents calls it for each).
    void HandleEvent(const SDL_Event& event);

    // True for http(s) and store addresses.
    static bool IsOpenableUrl(const std::string& url);

private:
    void UpdateScreenSize();
    void SetPaused(bool paused);
    Vec2 MouseToScreen(int x, int y) const;
    Vec2 FingerToScreen(float x, float y) const;
    int FingerSlot(std::int64_t fingerId, bool claim);
    void ReleaseFingers();

    Engine& engine_;
    SdlSubsystem events_;
    std::shared_ptr<SdlWindow> window_;
    std::unique_ptr<SdlSubsystem> hapticSystem_;
    _SDL_Haptic* haptic_ = nullptr;
    bool hapticTried_ = false;
    bool paused_ = false;
    bool screenshotRequested_ = false;
    std::int64_t fingerIds_[Input::kMaxFingers] = {};
    bool fingerUsed_[Input::kMaxFingers] = {};
};

// Makes an SdlPlatform the engine's platform.
SdlPlatform& InstallSdlPlatform(Engine& engine, const SdlPlatformConfig& config = {});

}  // namespace engine
