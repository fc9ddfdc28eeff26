/*
 * Chooses where frames go and runs the render step that fills and presents them.
 * InstallRenderModule creates the module and hooks RenderFrame into the Render phase. Each frame
 * matches the platform's screen size to the output, works out the camera's view, collects
 * renderers into items_, sorts them and lets them write to list_. Both buffers keep their contents
 * until the next build or a frame without a camera, so the last list and renderer count can be
 * queried in between.
 */
#include "engine/render/RenderModule.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/ArtLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/SdlHeadlessBackend.h"
#include "engine/render/SdlWindowBackend.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/FrameClock.h"

namespace engine {

RenderConfig RenderConfig::Headless(int width, int height) {
    RenderConfig c;
    c.output = RenderOutput::Headless;
    c.width = width;
    c.height = height;
    return c;
}

RenderConfig RenderConfig::Window(bool vsync) {
    RenderConfig c;
    c.output = RenderOutput::Window;
    c.vsync = vsync;
    return c;
}

// A supplied backend wins over the other settings. Otherwise a window is tried when wanted, and a
// failure falls through to the headless surface, so backend_ is set on return.
RenderModule::RenderModule(Engine& engine, RenderConfig config) : engine_(engine) {
    if (config.backend) {
        backend_ = std::move(config.backend);
    } else {
        bool wantWindow = config.output == RenderOutput::Window ||
                          (config.output == RenderOutput::Auto && !engine.Config().headless);
        auto* sdl = dynamic_cast<SdlPlatform*>(&engine.GetPlatform());
        if (wantWindow && (!sdl || !sdl->Window())) {
            // Auto falls back quietly here; only an explicit request for a window is worth a
            // warning.
            if (config.output == RenderOutput::Window)
                Log::Warning("No window to render into; rendering headless");
            wantWindow = false;
        }
        if (wantWindow) {
            auto window = std::make_shared<SdlWindowBackend>(sdl->Window(), config.vsync);
            if (window->Ok()) {
                backend_ = window;
                windowed_ = true;
            } else {
                Log::Warning("The window can't be drawn into; rendering headless");
            }
        }
        if (!backend_) {
            const int w = config.width > 0 ? config.width : engine.Config().screenWidth;
            const int h = config.height > 0 ? config.height : engine.Config().screenHeight;
            backend_ = std::make_shared<SdlHeadlessBackend>(w, h, config.drawEveryFrame);
        }
    }
    if (!windowed_)
        engine.GetPlatform().SetScreenSize(backend_->OutputWidth(), backend_->OutputHeight());
}

RenderModule::~RenderModule() = default;

// Walks depth first, an object's components before its children. An inactive object cuts off its
// whole subtree. With equal layer and order, a parent (sequence 0) is drawn before its child
// (sequence 1), so the child lands on top.
void RenderModule::Gather(SceneObject& object) {
    if (!object.ActiveSelf()) return;
    for (const auto& c : object.Components()) {
        auto* r = dynamic_cast<Renderer*>(c.get());
        if (!r || !r->IsActiveAndEnabled()) continue;
        items_.push_back(
            {r, r->SortingLayerIndex(), r->SortingOrder(), static_cast<int>(items_.size())});
    }
    for (const auto& child : object.Children()) Gather(*child);
}

const DrawList& RenderModule::BuildDrawList() {
    items_.clear();
    list_.Clear();
    // The order of Engine::ActiveObjects(), walked without building its list.
    SceneManager& scenes = engine_.Scenes();
    // Persistent objects are gathered after the active scene, so they draw over it when layer and
    // order are equal.
    if (Scene* active = scenes.ActiveScene(); active && active->IsLoaded())
        for (const auto& root : active->Roots()) Gather(*root);
    for (const auto& root : scenes.PersistentScene().Roots()) Gather(*root);
    // The sequence makes every key unique, so an unstable sort is stable here and needs no
    // scratch buffer.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.sequence < b.sequence;
    });
    // The items hold plain pointers, so no renderer may be destroyed by a Draw during this loop.
    for (const Item& item : items_) item.renderer->Draw(list_);
    return list_;
}

FrameView RenderModule::MakeView() const {
    FrameView view;
    const Camera* camera = Camera::Main();
    if (!camera) return view;
    const int w = std::max(1, backend_->OutputWidth()), h = std::max(1, backend_->OutputHeight());
    const float worldH = camera->orthographicSize * 2;
    // A size of 5 on a 1920 x 1080 output shows 10 units of height and 10 * 1920 / 1080 = 17.8 of
    // width, centred on the camera.
    const float worldW = worldH * static_cast<float>(w) / static_cast<float>(h);
    const Vec3 p = camera->GetTransform().Position();
    view.hasCamera = true;
    view.worldRect = {p.x - worldW / 2, p.y - worldH / 2, worldW, worldH};
    view.clearColor = camera->backgroundColor;
    return view;
}

void RenderModule::RenderFrame() {
    if (!backend_->Ok()) return;
    // Keep the screen size the cameras and pointers use equal to what is drawn.
    Platform& platform = engine_.GetPlatform();
    const int w = backend_->OutputWidth(), h = backend_->OutputHeight();
    if (w > 0 && h > 0 && (platform.ScreenWidth() != w || platform.ScreenHeight() != h))
        platform.SetScreenSize(w, h);
    const FrameView view = MakeView();
    if (!view.hasCamera) {
        if (!reportedNoCamera_) Log::Warning("No camera renders the scene; clearing the screen");
        reportedNoCamera_ = true;
        // Present still runs with an empty list, so the old picture is cleared instead of staying
        // on screen.
        list_.Clear();
        items_.clear();
    } else {
        // Rearmed, so losing the camera again later is logged again.
        reportedNoCamera_ = false;
        BuildDrawList();
    }
    backend_->Present(list_, view, engine_.Clock().FrameCount());
    ++framesPresented_;
}

bool RenderModule::SaveScreenshot(const std::filesystem::path& path) {
    if (framesPresented_ == 0) {
        Log::Error("No frame rendered yet to save as " + path.string());
        return false;
    }
    const bool ok = backend_->SavePng(path);
    if (ok) Log::Info("Screenshot " + path.string());
    return ok;
}

FramePixels RenderModule::ReadPixels() {
    FramePixels out;
    backend_->ReadPixels(out);
    return out;
}

RenderModule& InstallRenderModule(Engine& engine, RenderConfig config) {
    // A second call leaves the running module as it is and drops the new config.
    if (RenderModule* existing = engine.GetModule<RenderModule>()) {
        Log::Warning("The render module is installed already");
        return *existing;
    }
    RegisterArtLoaders(engine.Assets());
    auto& module = engine.InstallModule(std::make_unique<RenderModule>(engine, std::move(config)));
    // The step holds a reference to the module, which must live as long as the system runs.
    engine.AddSystem(FramePhase::Render, "Render", [&module] { module.RenderFrame(); });
    return module;
}

}  // namespace engine
