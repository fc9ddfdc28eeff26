#pragma once
// The whole game headless, built the way the program builds it, on a fresh data folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/core/Engine.h"
#include "support/TestEngine.h"

namespace testing_support {

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A new engine (a new launch of the program) on the same data folder.
    void Launch();
    void Shutdown();  // quits like the program does (saves the store)
    engine::Engine& E() { return *engine_; }
    // Runs frames until the active scene is `name` (or the time runs out); true when reached.
    bool RunUntilScene(const std::string& name, double maxSeconds = 20);
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds = 20);
    std::string ActiveSceneName();

    app::Options options;
    TempDir data;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support
