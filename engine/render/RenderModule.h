#pragma once
// The render step of each frame: gathers the active, enabled renderers of the loaded scenes,
// orders them (sorting layer, order in layer, then hierarchy order, stable), fills one draw
// list (its buffers are kept from frame to frame) and hands it to the backend, which draws it
// into the window or, headless, into an off-screen surface. The main camera maps the world to
// the output.
//
//   InstallRenderModule(engine, RenderConfig::Headless());  // off-screen, 1920 x 1080
//   InstallRenderModule(engine, RenderConfig::Window());    // the SdlPlatform's window
//   engine.GetModule<RenderModule>()->SaveScreenshot("shot.png");

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class RenderOutput {
    Auto,      // the window when the engine isn't headless and the platform has one
    Headless,  // an off-screen surface (no display needed)
    Window,    // the SdlPlatform's window; headless (logged) when there is none
};

struct RenderConfig {
    RenderOutput output = RenderOutput::Auto;
    // Headless surface size; 0: the engine's configured screen size.
    int width = 0;
    int height = 0;
    bool vsync = true;
    // Headless: draw every frame, not only the frames that are read (benchmarks).
    bool drawEveryFrame = false;
    // A backend made elsewhere (tests); overrides `output`.
    std::shared_ptr<RenderBackend> backend;

    // Off-screen at this size (0: the engine's configured screen size).
    static RenderConfig Headless(int width = 0, int height = 0);
    static RenderConfig Window(bool vsync = true);
};

class RenderModule : public EngineModule {
public:
    RenderModule(Engine& engine, RenderConfig config);
    ~RenderModule() override;

    // The frame step (FramePhase::Render): build the draw list and present it.
    void RenderFrame();
    // Gather, sort and fill only.
    const DrawList& BuildDrawList();
    const DrawList& LastDrawList() const { return list_; }
    // Renderers drawn by the last build.
    int LastRendererCount() const { return static_cast<int>(items_.size()); }

    RenderBackend& Backend() { return *backend_; }
    bool IsWindowed() const { return windowed_; }
    long FramesPresented() const { return framesPresented_; }

    // The last rendered frame as PNG; false (logged) when there is none or writing failed.
    bool SaveScreenshot(const std::filesystem::path& path);
    // The last rendered frame's pixels (empty when nothing was rendered yet).
    FramePixels ReadPixels();

private:
    struct Item {
        Renderer* renderer;
        int layer;
        int order;
        int sequence;  // hierarchy order: keeps the sort stable
    };
    void Gather(SceneObject& object);
    FrameView MakeView() const;

    Engine& engine_;
    std::shared_ptr<RenderBackend> backend_;
    bool windowed_ = false;
    DrawList list_;
    std::vector<Item> items_;
    long framesPresented_ = 0;
    bool reportedNoCamera_ = false;
};

RenderModule& InstallRenderModule(Engine& engine, RenderConfig config = {});

}  // namespace engine
