#pragma once
// Headless output: SDL's software renderer drawing into a surface of a fixed size. Needs no
// display and no video driver.

#include "engine/render/SdlRenderBackend.h"

struct SDL_Surface;

namespace engine {

class SdlHeadlessBackend : public SdlRenderBackend {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;

    SdlHeadlessBackend(int width = kDefaultWidth, int height = kDefaultHeight);
    ~SdlHeadlessBackend() override;

    const char* Name() const override { return "headless"; }
    int OutputWidth() const override { return width_; }
    int OutputHeight() const override { return height_; }
    void Present(const DrawList& list, const FrameView& view, long frame) override;
    bool ReadPixels(FramePixels& out) override;

private:
    int width_;
    int height_;
    SDL_Surface* surface_ = nullptr;
    bool presented_ = false;
};

}  // namespace engine
