#pragma once
// Tests that read the log start from an empty one; nothing is echoed, since the cases provoke
// warnings on purpose.

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace paint_test {

class QuietLogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::Clear();
        engine::Log::SetEchoToStderr(false);
    }
    void TearDown() override { engine::Log::SetEchoToStderr(true); }
};

}  // namespace paint_test
