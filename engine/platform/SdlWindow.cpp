/*
 * Opens the game's window and reports its size in pixels and in screen coordinates. Create starts
 * video through the constructor, settles a size and then opens the window; if video or the window
 * fails, the half-built object is dropped and the caller gets null. Id and the size getters give 0
 * while there is no window.
 */
#include "engine/platform/SdlWindow.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

SdlWindow::SdlWindow(Key) : video_(SDL_INIT_VIDEO | SDL_INIT_EVENTS) {}

// The window must go first: video_ is a member, so its subsystem is released only after this body
// has run.
SdlWindow::~SdlWindow() {
    if (window_) SDL_DestroyWindow(window_);
}

void SdlWindow::DefaultSizeFor(int desktopWidth, int desktopHeight, int& width, int& height) {
    const bool roomy = desktopWidth >= kReferenceWidth && desktopHeight >= kReferenceHeight;
    width = roomy ? kReferenceWidth : kSmallWidth;
    height = roomy ? kReferenceHeight : kSmallHeight;
}

std::shared_ptr<SdlWindow> SdlWindow::Create(const SdlWindowConfig& config) {
    auto w = std::make_shared<SdlWindow>(Key{});
    if (!w->video_.Ok()) return nullptr;
    int width = config.width, height = config.height;
    // One missing side discards the other too: 800 x 0 on a 1366 x 768 desktop opens at 1280 x
    // 720, since 1366 is below 1920.
    if (width <= 0 || height <= 0) {
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
            DefaultSizeFor(desktop.w, desktop.h, width, height);
        else
            DefaultSizeFor(0, 0, width, height);
    }
    // Landscape only: a phone that turns must not rotate the game.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    w->window_ =
        SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        Log::Error(std::string("Could not open the window: ") + SDL_GetError());
        return nullptr;
    }
    Log::Info("Window " + std::to_string(width) + "x" + std::to_string(height) + " (" +
              SDL_GetCurrentVideoDriver() + ")");
    return w;
}

std::uint32_t SdlWindow::Id() const {
    return window_ ? SDL_GetWindowID(window_) : 0;
}

void SdlWindow::DrawableSize(int& width, int& height) const {
    width = height = 0;
    if (!window_) return;
    // With a renderer attached its output size counts; without one, or when that query fails, the
    // window's own pixel size is used.
    if (SDL_Renderer* r = SDL_GetRenderer(window_);
        r && SDL_GetRendererOutputSize(r, &width, &height) == 0)
        return;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
}

void SdlWindow::WindowSize(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
}

}  // namespace engine
