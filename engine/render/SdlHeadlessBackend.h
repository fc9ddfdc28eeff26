#pragma once
// Headless output: SDL's software renderer drawing into a surface of a fixed size. Needs no
// display and no video driver. Each frame's uploads happen at once; the drawing itself waits
// until the frame is read (ReadPixels, SavePng), unless it is asked to draw every frame.

#include "engine/render/SdlRenderBackend.h"

struct SDL_Surface;

namespace engine {

class SdlHeadlessBackend : public SdlRenderBackend {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;

    SdlHeadlessBackend(int width = kDefaultWidth, int height = kDefaultHeight,
                       bool drawEveryFrame = false);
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
    bool drawEveryFrame_;
    bool presented_ = false;
    bool drawn_ = false;  // the surface shows the last presented frame
    void Draw();
};

}  // namespace engine
