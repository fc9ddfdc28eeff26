#pragma once
// Windowed output: an accelerated renderer with vsync on the game's window (the software
// renderer when there is no accelerated one). Frames are drawn into a target texture and then
// shown, so the last frame can be read back at any time (screenshots).

#include <memory>

#include "engine/render/SdlRenderBackend.h"

namespace engine {

class SdlWindow;

class SdlWindowBackend : public SdlRenderBackend {
public:
    explicit SdlWindowBackend(std::shared_ptr<SdlWindow> window, bool vsync = true);
    ~SdlWindowBackend() override;

    const char* Name() const override { return accelerated_ ? "window" : "window (software)"; }
    bool Accelerated() const { return accelerated_; }
    int OutputWidth() const override;
    int OutputHeight() const override;
    void Present(const DrawList& list, const FrameView& view, long frame) override;
    bool ReadPixels(FramePixels& out) override;

private:
    bool EnsureTarget(int width, int height);

    std::shared_ptr<SdlWindow> window_;
    SdlTexturePtr target_;
    int targetWidth_ = 0;
    int targetHeight_ = 0;
    bool accelerated_ = false;
    bool presented_ = false;
};

}  // namespace engine
