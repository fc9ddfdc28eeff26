/*
 * Renders frames into a memory surface and reads them back as pixels. Present prepares the frame's
 * commands and marks the surface stale; Draw replays them once, when ReadPixels first needs the
 * result or right away when every frame is to be drawn. Without that setting, a frame that is
 * never read is never drawn.
 */
#include "engine/render/SdlHeadlessBackend.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"

namespace engine {

SdlHeadlessBackend::SdlHeadlessBackend(int width, int height, bool drawEveryFrame)
    : width_(width > 0 ? width : kDefaultWidth),
      height_(height > 0 ? height : kDefaultHeight),
      drawEveryFrame_(drawEveryFrame) {
    // ARGB words: SDL's software blitters have their fast paths for it.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    // Either failure returns before SetRenderer, so no renderer is set.
    if (!surface_) {
        Log::Error(std::string("Headless surface failed: ") + SDL_GetError());
        return;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer) {
        Log::Error(std::string("Software renderer failed: ") + SDL_GetError());
        return;
    }
    SetRenderer(renderer);
    UseArgbTextures(true);
}

SdlHeadlessBackend::~SdlHeadlessBackend() {
    Shutdown();  // the renderer draws into the surface: it goes first
    if (surface_) SDL_FreeSurface(surface_);
}

void SdlHeadlessBackend::Present(const DrawList& list, const FrameView& view, long frame) {
    if (!Ok()) return;
    PrepareFrame(list, view, frame, width_, height_);
    // Stays true from the first frame on; before that ReadPixels has nothing to give.
    presented_ = true;
    drawn_ = false;
    if (drawEveryFrame_) Draw();
}

void SdlHeadlessBackend::Draw() {
    // Reading the same frame again reuses the finished surface.
    if (drawn_) return;
    ReplayFrame();
    SDL_RenderPresent(NativeRenderer());  // flushes the software renderer's queue
    drawn_ = true;
}

bool SdlHeadlessBackend::ReadPixels(FramePixels& out) {
    out = {};
    if (!surface_ || !presented_) return false;
    Draw();
    out.width = width_;
    out.height = height_;
    out.pixels.resize(static_cast<std::size_t>(width_) * height_);
    const bool lock = SDL_MUSTLOCK(surface_);
    if (lock) SDL_LockSurface(surface_);
    for (int row = 0; row < height_; ++row) {
        // Rows are found through pitch, since SDL may pad them beyond width * 4 bytes.
        const auto* src = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(surface_->pixels) +
            static_cast<std::size_t>(row) * surface_->pitch);
        Color32* dst = &out.pixels[static_cast<std::size_t>(row) * width_];
        for (int x = 0; x < width_; ++x) {
            // 0x80FF4020 becomes red 255, green 64, blue 32, alpha 128.
            const std::uint32_t p = src[x];
            dst[x] = {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                      static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
        }
    }
    if (lock) SDL_UnlockSurface(surface_);
    return true;
}

}  // namespace engine
