/*
 * Turns parsed options into a running game. One function builds the engine and the other owns the
 * run: it picks headless or windowed, loads an optional script, builds the engine, checks and
 * loads the first scene, then loops until the engine has quit. In each pass, script input goes in
 * before the engine's frame and screenshots come out after it. The stop flag, the frame and time
 * bounds and the end of a demo all finish the run through the engine's Quit, so there is a single
 * way out of the loop.
 */
#include "app/Game.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/InputScript.h"
#include "content/GameContent.h"
#include "engine/anim/AnimationModule.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/DateTime.h"
#include "engine/time/FrameClock.h"
#include "engine/ui/UiModule.h"

namespace app {

using engine::Log;

std::unique_ptr<engine::Engine> MakeEngine(const Options& options, bool headless) {
    engine::EngineConfig config;
    config.headless = headless;
    config.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    config.assetDir = options.assetDir;
    config.seed = options.seed;
    // Width stands for the pair: ParseOptions sets width and height together, so a positive width
    // means that both were given. Otherwise the config keeps its own defaults.
    if (options.width > 0) {
        config.screenWidth = options.width;
        config.screenHeight = options.height;
    }
    auto engine = std::make_unique<engine::Engine>(config);
    if (!options.startTime.empty()) {
        auto start = engine::DateTime::Parse(options.startTime);
        if (start)
            engine->Dates().SetFixed(*start);
        else
            Log::Warning("--start-time is not \"YYYY-MM-DD HH:MM:SS\": " + options.startTime +
                         "; using the real clock");
    }

    engine::SdlPlatformConfig platform;
    platform.windowed = !headless;
    platform.window.width = options.width;
    platform.window.height = options.height;
    // The platform goes in first because the renderer and audio choices below depend on whether a
    // window really opened, not on whether one was asked for.
    auto& sdl = engine::InstallSdlPlatform(*engine, platform);
    if (!headless && !sdl.Windowed()) Log::Warning("No window could be opened; running headless");
    engine::InstallRenderModule(
        *engine, sdl.Windowed() ? engine::RenderConfig::Window()
                                : engine::RenderConfig::Headless(options.width, options.height));
    engine::InstallUiModule(*engine);
    engine::InstallPhysicsModule(*engine);
    engine::InstallAnimationModule(*engine);
    engine::InstallAudioModule(*engine, !sdl.Windowed());
    content::RegisterGameContent(*engine);
    return engine;
}

namespace {
// A variable that is set but empty counts as no display, hence the test of the first character as
// well as the pointer.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

std::optional<std::vector<ScriptCommand>> LoadScript(const std::filesystem::path& file,
                                                     std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "can't read the script " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    // An empty file is no error here: the text stays empty and ParseScript returns an empty
    // command list.
    text << in.rdbuf();
    return ParseScript(text.str(), error);
}
}  // namespace

int RunGame(const Options& options, volatile std::sig_atomic_t* stop) {
    Log::SetStderrLevel(options.verbose ? engine::LogLevel::Debug : engine::LogLevel::Info);
    // A demo runs headless even where a display exists.
    const bool headless = options.headless || options.demo || !HasDisplay();
    if (!options.headless && !options.demo && headless)
        Log::Info("No display found: running headless");

    std::vector<ScriptCommand> commands;
    if (!options.script.empty() || options.demo) {
        std::string error;
        // A script file wins over the built-in demo script when both are asked for. Parsing comes
        // before the engine is built, so a bad script ends the run with code 2 without opening a
        // window.
        auto parsed = options.script.empty() ? ParseScript(content::DemoScript(), error)
                                             : LoadScript(options.script, error);
        if (!parsed) {
            std::fprintf(stderr, "makeover-battle: %s\n", error.c_str());
            return 2;
        }
        commands = std::move(*parsed);
    }

    auto engine = MakeEngine(options, headless);
    auto* render = engine->GetModule<engine::RenderModule>();
    auto* sdl = dynamic_cast<engine::SdlPlatform*>(&engine->GetPlatform());
    // Script and F12 screenshots go to one folder, made when the first is taken.
    auto saveScreenshot = [&](const std::string& name) {
        std::error_code ec;
        std::filesystem::create_directories(options.screenshots, ec);
        return render && render->SaveScreenshot(options.screenshots / (name + ".png"));
    };
    std::unique_ptr<ScriptPlayer> player;
    if (!commands.empty())
        player = std::make_unique<ScriptPlayer>(std::move(commands), saveScreenshot);
    int keyShots = 0;

    const std::string first = options.scene.empty() ? content::kFirstScene : options.scene;
    if (!engine->Scenes().IsRegistered(first)) {
        std::string names;
        for (const auto& n : engine->Scenes().RegisteredNames()) names += " " + n;
        std::fprintf(stderr, "makeover-battle: no scene called %s; scenes:%s\n", first.c_str(),
                     names.c_str());
        return 2;
    }
    engine->Scenes().LoadScene(first);

    const bool windowed = sdl && sdl->Windowed();
    auto last = std::chrono::steady_clock::now();
    long frames = 0;
    while (!engine->HasQuit()) {
        // The signal handler only sets a flag; the engine is told to quit here, in ordinary code,
        // where calling into it is allowed.
        if (*stop) engine->Quit();
        if (sdl) sdl->PumpEvents();
        if (player) player->BeforeFrame(*engine);
        // A window run passes the measured wall time since the last pass, so game time follows the
        // real clock. A headless run passes no time, so its pace does not depend on how fast the
        // machine is.
        if (windowed) {
            const auto now = std::chrono::steady_clock::now();
            engine->Frame(std::chrono::duration<double>(now - last).count());
            last = now;
        } else {
            engine->Frame();
        }
        ++frames;
        if (player) player->AfterFrame(*engine);
        if (sdl && sdl->TakeScreenshotRequest()) {
            char name[32];
            std::snprintf(name, sizeof name, "window-%03d", ++keyShots);
            if (!saveScreenshot(name))
                Log::Error(std::string("Screenshot ") + name + " could not be saved");
        }
        // The bounds are tested after the frame, so --frames 0 still runs one frame.
        if (options.frames && frames >= *options.frames) engine->Quit();
        // The small allowance absorbs rounding in summed steps: a clock that has reached
        // 0.9999999999 counts as 1 second instead of costing one more frame.
        if (options.seconds && engine->Clock().Time() + 1e-9 >= *options.seconds) engine->Quit();
        if (player && player->Finished() && options.demo) engine->Quit();
    }
    return 0;
}

}  // namespace app
