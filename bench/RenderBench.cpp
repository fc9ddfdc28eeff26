// Frame cost of a scene of sprites: a whole frame drawn headless at 1920 x 1080 (SDL's software
// renderer), a headless frame that nobody reads (uploads and draw commands, no drawing: what
// scripted runs pay per frame), only gathering + sorting + filling the draw list, and, when a
// display is there, a frame drawn into a window (vsync off so the figure is the cost, not the
// refresh rate). Windowed: xvfb-run -s "-screen 0 1920x1080x24" build/release/bench/RenderBench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Random.h"

using namespace engine;

namespace {

// A soft-edged disc of one colour, 128 x 128: alpha everywhere, like the game's art.
TexturePtr Disc(Color32 c) {
    auto t = std::make_shared<Texture>(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float dx = (x - 63.5f) / 64, dy = (y - 63.5f) / 64;
            const float d = std::sqrt(dx * dx + dy * dy);
            const auto a = static_cast<std::uint8_t>(255 * Clamp01((1 - d) * 8));
            t->SetPixel32(x, y, {c.r, c.g, c.b, a});
        }
    t->Apply();
    return t;
}

// `count` sprites of four textures over the camera's view, spread over three sorting layers
// with mixed orders, a third of them rotated and scaled.
void BuildScene(Scene& s, int count) {
    SortingLayers::Set({"Background", "Default", "Characters"});
    auto& cam = s.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    const TexturePtr textures[4] = {Disc({255, 120, 160, 255}), Disc({250, 240, 220, 255}),
                                    Disc({150, 190, 230, 255}), Disc({30, 30, 80, 255})};
    SpritePtr sprites[4];
    for (int i = 0; i < 4; ++i)
        sprites[i] = Sprite::Create(textures[i], {0, 0, 128, 128}, {0.5f, 0.5f}, 128);
    static const char* kLayers[3] = {"Background", "Default", "Characters"};
    Random rng(7);
    for (int i = 0; i < count; ++i) {
        auto& o = s.CreateObject("Sprite" + std::to_string(i));
        o.GetTransform().SetLocalPosition({rng.Range(-9.0f, 9.0f), rng.Range(-5.0f, 5.0f)});
        if (i % 3 == 0) {
            o.GetTransform().SetLocalRotation(rng.Range(0.0f, 360.0f));
            o.GetTransform().SetLocalScale({1.5f, 1.5f, 1});
        }
        auto& r = o.AddComponent<SpriteRenderer>();
        r.sprite = sprites[rng.Range(0, 4)];
        r.sortingLayerName = kLayers[i % 3];
        r.sortingOrder = rng.Range(-5, 5);
    }
}

enum class Mode { HeadlessDrawn, HeadlessUnread, Window };

std::unique_ptr<Engine> MakeEngine(int count, Mode mode) {
    const bool windowed = mode == Mode::Window;
    Log::SetEchoToStderr(false);
    EngineConfig config;
    config.headless = !windowed;
    auto engine = std::make_unique<Engine>(config);
    if (windowed) {
        SdlPlatformConfig pc;
        pc.windowed = true;
        pc.window.width = 1920;
        pc.window.height = 1080;
        InstallSdlPlatform(*engine, pc);
        InstallRenderModule(*engine, RenderConfig::Window(false));
    } else {
        RenderConfig rc = RenderConfig::Headless(1920, 1080);
        rc.drawEveryFrame = mode == Mode::HeadlessDrawn;
        InstallRenderModule(*engine, rc);
    }
    engine->Scenes().Register("Bench", [count](Scene& s) { BuildScene(s, count); });
    engine->Scenes().LoadScene("Bench");
    engine->RunFrames(3);  // uploads done
    return engine;
}

void BM_HeadlessFrame(benchmark::State& state) {
    auto engine = MakeEngine(static_cast<int>(state.range(0)), Mode::HeadlessDrawn);
    for (auto _ : state) engine->Frame();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrame)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_HeadlessFrameUnread(benchmark::State& state) {
    auto engine = MakeEngine(static_cast<int>(state.range(0)), Mode::HeadlessUnread);
    for (auto _ : state) engine->Frame();
}
BENCHMARK(BM_HeadlessFrameUnread)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_BuildDrawList(benchmark::State& state) {
    auto engine = MakeEngine(static_cast<int>(state.range(0)), Mode::HeadlessUnread);
    auto* module = engine->GetModule<RenderModule>();
    for (auto _ : state) benchmark::DoNotOptimize(module->BuildDrawList().Vertices().data());
}
BENCHMARK(BM_BuildDrawList)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_WindowFrame(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display (run under xvfb-run for a windowed figure)");
        return;
    }
    auto engine = MakeEngine(static_cast<int>(state.range(0)), Mode::Window);
    auto* module = engine->GetModule<RenderModule>();
    if (!module->IsWindowed()) {
        state.SkipWithError("no window could be opened");
        return;
    }
    state.SetLabel(module->Backend().Name());
    for (auto _ : state) engine->Frame();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowFrame)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
