#pragma once
// The game's window: landscape, resizable, 1920 x 1080 when the desktop has room for it, else
// 1280 x 720. Owns the video subsystem while it lives; shared by the platform (screen size,
// events) and the window render backend.

#include <memory>
#include <string>

#include "engine/platform/SdlSubsystem.h"

struct SDL_Window;

namespace engine {

struct SdlWindowConfig {
    std::string title = "Makeover Battle";
    int width = 0;  // 0 for both: picked from the desktop size
    int height = 0;
};

class SdlWindow {
public:
    static constexpr int kReferenceWidth = 1920;
    static constexpr int kReferenceHeight = 1080;
    static constexpr int kSmallWidth = 1280;
    static constexpr int kSmallHeight = 720;

    // Null (logged) when there is no display or the window can't be made.
    static std::shared_ptr<SdlWindow> Create(const SdlWindowConfig& config = {});
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* Native() const { return window_; }
    std::uint32_t Id() const;
    // Size in pixels of what can be drawn (larger than the window size on high-density screens).
    void DrawableSize(int& width, int& height) const;
    // Window size in screen coordinates (what mouse events use).
    void WindowSize(int& width, int& height) const;

    // The default size for a desktop of this size.
    static void DefaultSizeFor(int desktopWidth, int desktopHeight, int& width, int& height);

    struct Key {  // only Create makes windows
    private:
        friend class SdlWindow;
        Key() = default;
    };
    explicit SdlWindow(Key);

private:
    SdlSubsystem video_;
    SDL_Window* window_ = nullptr;
};

}  // namespace engine
