/*
 * Runs the whole game headless and lets a test start it again on the same data folder. SetUp
 * prepares log and options and calls Launch, which drops the old engine, clears the static game
 * state and builds a new engine. That state outlives an engine, so teardown clears it too.
 */
#include "support/GameFixture.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/FrameClock.h"
#include "game/shell/MenuManager.h"
#include "game/shell/SoundManager.h"
#include "game/state/GlobalVariables.h"

namespace testing_support {

namespace {
void ResetGameClassState() {
    GlobalVariables::ResetClassState();
    MenuManager::nameOfSceneToLoad.clear();
    SoundManager::instance.Reset();
    SoundManager::musicOn = 1;
    SoundManager::soundOn = 1;
}
}  // namespace

void GameFixture::SetUp() {
    engine::Log::Clear();
    engine::Log::SetEchoToStderr(false);
    options.headless = true;
    options.dataDir = data.Path();
    Launch();
}

void GameFixture::TearDown() {
    engine_.reset();
    ResetGameClassState();
    engine::Log::SetEchoToStderr(true);
}

void GameFixture::Launch() {
    engine_.reset();
    ResetGameClassState();  // a new process starts with fresh class state
    engine_ = app::MakeEngine(options, /*headless=*/true);
}

void GameFixture::Shutdown() {
    E().Quit();
    // Lets the engine act on the quit request before it is destroyed.
    E().Frame();
    engine_.reset();
}

std::string GameFixture::ActiveSceneName() {
    engine::Scene* s = E().Scenes().ActiveScene();
    return s ? s->Name() : std::string();
}

bool GameFixture::RunUntil(const std::function<bool()>& condition, double maxSeconds) {
    // The limit counts engine clock time, not real time, and the condition gets one last check
    // after it.
    const double end = E().Clock().Time() + maxSeconds;
    while (E().Clock().Time() < end) {
        if (condition()) return true;
        E().Frame();
    }
    return condition();
}

bool GameFixture::RunUntilScene(const std::string& name, double maxSeconds) {
    return RunUntil([&] { return ActiveSceneName() == name; }, maxSeconds);
}

}  // namespace testing_support
