#include "engine/render/SdlHeadlessBackend.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace engine {

SdlHeadlessBackend::SdlHeadlessBackend(int width, int height)
    : width_(width > 0 ? width : kDefaultWidth), height_(height > 0 ? height : kDefaultHeight) {
    // RGBA byte order, like engine textures and PNG files: reading back is a plain copy.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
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
}

SdlHeadlessBackend::~SdlHeadlessBackend() {
    Shutdown();  // the renderer draws into the surface: it goes first
    if (surface_) SDL_FreeSurface(surface_);
}

void SdlHeadlessBackend::Present(const DrawList& list, const FrameView& view, long frame) {
    if (!Ok()) return;
    DrawFrame(list, view, frame, width_, height_);
    SDL_RenderPresent(NativeRenderer());  // flushes the software renderer's queue
    presented_ = true;
}

bool SdlHeadlessBackend::ReadPixels(FramePixels& out) {
    out = {};
    if (!surface_ || !presented_) return false;
    out.width = width_;
    out.height = height_;
    out.pixels.resize(static_cast<std::size_t>(width_) * height_);
    const bool lock = SDL_MUSTLOCK(surface_);
    if (lock) SDL_LockSurface(surface_);
    for (int row = 0; row < height_; ++row)
        std::memcpy(&out.pixels[static_cast<std::size_t>(row) * width_],
                    static_cast<const std::uint8_t*>(surface_->pixels) +
                        static_cast<std::size_t>(row) * surface_->pitch,
                    static_cast<std::size_t>(width_) * 4);
    if (lock) SDL_UnlockSurface(surface_);
    return true;
}

}  // namespace engine
