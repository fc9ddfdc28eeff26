#pragma once
// A fresh engine context per test: headless, in-memory store, fixed 1/60 s frames, seed 1.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace testing_support {

// Tests that read the log start from an empty one; nothing is echoed, since the cases provoke
// warnings on purpose.
class QuietLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::Clear();
        engine::Log::SetEchoToStderr(false);
    }
    void TearDown() override { engine::Log::SetEchoToStderr(true); }
};

class EngineTest : public QuietLogTest {
protected:
    void SetUp() override {
        QuietLogTest::SetUp();
        engine_ = std::make_unique<engine::Engine>(MakeConfig());
    }
    void TearDown() override {
        engine_.reset();
        QuietLogTest::TearDown();
    }
    virtual engine::EngineConfig MakeConfig() { return {}; }

    engine::Engine& E() { return *engine_; }
    // Registers a scene built by `build` and loads it at once.
    engine::Scene& LoadScene(const std::string& name, std::function<void(engine::Scene&)> build) {
        E().Scenes().Register(name, std::move(build));
        E().Scenes().LoadScene(name);
        return *E().Scenes().ActiveScene();
    }

    std::unique_ptr<engine::Engine> engine_;
};

// A folder under the system temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
