/*
 * Sets up an SDL renderer for the window and hands it to the base class, which owns it from then
 * on. Present sizes the target texture to the renderer's output, has the base class record and
 * replay the frame into it, then copies it to the window and shows it. ReadPixels reads that same
 * target, so it gives nothing until a Present has gone through. Both switch the render target back
 * to the window when they finish with the texture.
 */
#include "engine/render/SdlWindowBackend.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/SdlWindow.h"

namespace engine {

SdlWindowBackend::SdlWindowBackend(std::shared_ptr<SdlWindow> window, bool vsync)
    : window_(std::move(window)) {
    // Returning here leaves the base class without a renderer, so Ok() stays false and Present and
    // ReadPixels return at once.
    if (!window_ || !window_->Native()) {
        Log::Error("Window backend without a window");
        return;
    }
    const Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                         (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window_->Native(), -1, flags);
    accelerated_ = renderer != nullptr;
    if (!renderer) {
        Log::Warning(std::string("No accelerated renderer (") + SDL_GetError() +
                     "); using the software renderer");
        renderer = SDL_CreateRenderer(window_->Native(), -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        Log::Error(std::string("No renderer for the window: ") + SDL_GetError());
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    Log::Info(std::string("Renderer: ") + info.name);
    SetRenderer(renderer);
    UseArgbTextures((info.flags & SDL_RENDERER_SOFTWARE) != 0);
}

SdlWindowBackend::~SdlWindowBackend() {
    // The target was created by the renderer that Shutdown destroys, so it has to be freed first;
    // window_ still holds the window while both go.
    target_.reset();
    Shutdown();  // before the window goes
}

int SdlWindowBackend::OutputWidth() const {
    int w = 0, h = 0;
    if (window_) window_->DrawableSize(w, h);
    return w;
}

int SdlWindowBackend::OutputHeight() const {
    int w = 0, h = 0;
    if (window_) window_->DrawableSize(w, h);
    return h;
}

bool SdlWindowBackend::EnsureTarget(int width, int height) {
    if (target_ && targetWidth_ == width && targetHeight_ == height) return true;
    target_.reset(SDL_CreateTexture(NativeRenderer(), SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_TARGET, width, height));
    // After a failure the size is zero and target_ null, so the next Present tries to create the
    // texture again.
    targetWidth_ = target_ ? width : 0;
    targetHeight_ = target_ ? height : 0;
    if (!target_)
        Log::Warning(std::string("No target texture; drawing straight to the window: ") +
                     SDL_GetError());
    else
        SDL_SetTextureBlendMode(target_.get(), SDL_BLENDMODE_NONE);
    return target_ != nullptr;
}

void SdlWindowBackend::Present(const DrawList& list, const FrameView& view, long frame) {
    if (!Ok()) return;
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(NativeRenderer(), &width, &height);
    if (width <= 0 || height <= 0) return;  // minimised
    const bool offscreen = EnsureTarget(width, height);
    // ReplayFrame clears and draws whatever target is current, so the switch comes before it.
    if (offscreen) SDL_SetRenderTarget(NativeRenderer(), target_.get());
    PrepareFrame(list, view, frame, width, height);
    ReplayFrame();
    if (offscreen) {
        // A texture can't be copied from while it is being drawn to, and the copy has to land in
        // the window, so the target is reset first.
        SDL_SetRenderTarget(NativeRenderer(), nullptr);
        SDL_RenderCopy(NativeRenderer(), target_.get(), nullptr, nullptr);
    }
    SDL_RenderPresent(NativeRenderer());
    presented_ = true;
}

bool SdlWindowBackend::ReadPixels(FramePixels& out) {
    out = {};
    if (!Ok() || !presented_) return false;
    // With a target texture the last frame is still there; without one, whatever the back
    // buffer holds.
    int width = targetWidth_, height = targetHeight_;
    if (target_)
        SDL_SetRenderTarget(NativeRenderer(), target_.get());
    else
        SDL_GetRendererOutputSize(NativeRenderer(), &width, &height);
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * height);
    // RGBA32 means bytes in r, g, b, a order on any machine; the pitch is four bytes a pixel, so
    // 3200 for a width of 800.
    const bool ok = SDL_RenderReadPixels(NativeRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32,
                                         out.pixels.data(), width * 4) == 0;
    if (target_) SDL_SetRenderTarget(NativeRenderer(), nullptr);
    if (!ok) {
        Log::Error(std::string("Reading the frame back failed: ") + SDL_GetError());
        out = {};
    }
    return ok;
}

}  // namespace engine
