#pragma once
// Where a frame's draw list goes: a window or, headless, an off-screen surface. The render
// module hands each frame's sorted draw list to its backend.

#include <cstddef>
#include <filesystem>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

// The pixels of a rendered frame.
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;  // row by row from the top of the screen

    bool Empty() const { return pixels.empty(); }
    // A pixel by screen point (origin bottom-left, as pointers and cameras use); clear when
    // outside.
    Color32 At(int x, int y) const;
    Color32 AtTopDown(int x, int row) const;
};

// How the world maps onto the output for one frame.
struct FrameView {
    bool hasCamera = false;
    Rect worldRect;  // the world rectangle the output shows
    Color clearColor = Color::Black();
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* Name() const = 0;
    virtual bool Ok() const = 0;
    // Size of the output in pixels (the surface, or the window's drawable).
    virtual int OutputWidth() const = 0;
    virtual int OutputHeight() const = 0;
    // Draws the list (uploading what changed, once per frame) and shows the result.
    virtual void Present(const DrawList& list, const FrameView& view, long frame) = 0;
    // The last presented frame; false (and empty) when there is none.
    virtual bool ReadPixels(FramePixels& out) = 0;
    // The last presented frame as PNG; false (logged) on failure.
    virtual bool SavePng(const std::filesystem::path& path) = 0;
    // GPU copies of engine textures (and masked compositions) currently held.
    virtual std::size_t CachedTextureCount() const = 0;
    // Draw calls issued by the last Present (one per batch at most).
    virtual int LastDrawCalls() const = 0;
};

}  // namespace engine
