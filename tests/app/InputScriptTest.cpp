// Input scripts: what parses, what is refused, and what a script feeds the engine frame by frame.

#include <gtest/gtest.h>

#include "app/InputScript.h"
#include "engine/platform/Input.h"
#include "engine/time/FrameClock.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

TEST(InputScriptTest, ParsesEveryCommandAndRefusesBadLines) {
    std::string error;
    auto script = app::ParseScript(
        "# a comment\nwait 1.5\nwait 30f\ntap 10 20\npress 1 2 touch\nmove 3 4\nrelease 5 6\n"
        "drag 0 0 100 0 100 100 over 2\nback\nscreenshot home-1\nquit\nscroll 300 400 -2.5\n",
        error);
    ASSERT_TRUE(script) << error;
    using K = app::ScriptCommand::Kind;
    // Twelve lines give eleven commands because the comment line yields none, so index 0 is "wait
    // 1.5".
    ASSERT_EQ(script->size(), 11u);
    EXPECT_EQ((*script)[0].kind, K::WaitSeconds);
    EXPECT_EQ((*script)[1].kind, K::WaitFrames);
    EXPECT_EQ((*script)[1].amount, 30);
    EXPECT_TRUE((*script)[3].touch);
    // The six numbers before "over" pair up into three points; the 2 after it lands in amount.
    EXPECT_EQ((*script)[6].points.size(), 3u);
    EXPECT_EQ((*script)[6].amount, 2);
    EXPECT_EQ((*script)[8].name, "home-1");
    EXPECT_EQ((*script)[10].kind, K::Scroll);
    EXPECT_EQ((*script)[10].amount, -2.5);

    struct Bad {
        const char* text;
        const char* message;
    };
    for (const Bad& b :
         {Bad{"jump 1 2", "line 1: unknown command jump"},
          Bad{"\n\ntap 1", "line 3: tap takes X Y"}, Bad{"wait soon", "bad wait amount"},
          Bad{"drag 1 2", "at least two"}, Bad{"screenshot ../../etc/passwd", "letters, digits"},
          Bad{"tap 1 nan", "tap takes X Y"}, Bad{"scroll 1 2", "scroll takes X Y NOTCHES"},
          Bad{"scroll 1 2 3 touch", "scroll takes"}}) {
        std::string e;
        EXPECT_FALSE(app::ParseScript(b.text, e)) << b.text;
        EXPECT_NE(e.find(b.message), std::string::npos) << e;
    }
}

class ScriptPlayerTest : public testing_support::EngineTest {
protected:
    // Runs the script for a fixed number of frames and notes what the input reports in each. Input
    // is read after Frame and before AfterFrame, so the first frame is number 1.
    void Play(const std::string& text, int frames) {
        std::string error;
        auto script = app::ParseScript(text, error);
        // Fatal assertions need a function that returns void, and a failure leaves only Play, not
        // the test that called it.
        ASSERT_TRUE(script) << error;
        app::ScriptPlayer player(std::move(*script), [&](const std::string& name) {
            shots.push_back(name + "@" + std::to_string(E().Clock().FrameCount()));
            return true;
        });
        for (int i = 0; i < frames; ++i) {
            player.BeforeFrame(E());
            E().Frame();
            const Input& in = E().GetInput();
            if (in.GetMouseButtonDown(0))
                trace.push_back("down@" + std::to_string(E().Clock().FrameCount()));
            if (in.GetMouseButtonUp(0))
                trace.push_back("up@" + std::to_string(E().Clock().FrameCount()));
            if (in.BackPressed())
                trace.push_back("back@" + std::to_string(E().Clock().FrameCount()));
            if (in.MouseScrollDelta() != Vec2{})
                trace.push_back("wheel " +
                                std::to_string(static_cast<int>(in.MouseScrollDelta().y)) + "@" +
                                std::to_string(E().Clock().FrameCount()));
            player.AfterFrame(E());
        }
    }
    // Entries read as event@frame. Pointer movement leaves no entry, so tests check it through the
    // final mouse position.
    std::vector<std::string> trace, shots;
};

TEST_F(ScriptPlayerTest, TapsWaitsAndScreenshotsLandOnTheirFrames) {
    // Every input command takes a frame of its own; screenshots and waits follow on.
    Play("tap 960 540\nwait 3f\nback\nscreenshot a\nwait 0.5\ntap 10 10\n", 45);
    // The tap takes frames 1 and 2, and 2 + 3 waited frames puts back on 5. The screenshot falls
    // on 6, and half a second at 60 frames a second adds 30, so the next press is on 36.
    EXPECT_EQ(trace, (std::vector<std::string>{"down@1", "up@2", "back@5", "down@36", "up@37"}));
    EXPECT_EQ(shots, (std::vector<std::string>{"a@6"}));
    // Canvas reference units scale with the screen height (1080 here: one to one).
    EXPECT_EQ(E().GetInput().MousePosition(), (Vec2{10, 10}));
}

TEST_F(ScriptPlayerTest, AScrollTurnsTheWheelOverItsPointForOneFrame) {
    // Four frames for two commands: the idle frames 3 and 4 would add entries if the wheel kept
    // its last value.
    Play("scroll 300 200 -3\nscroll 300 200 2\n", 4);
    EXPECT_EQ(trace, (std::vector<std::string>{"wheel -3@1", "wheel 2@2"}));
    EXPECT_EQ(E().GetInput().MousePosition(), (Vec2{300, 200}));
}

TEST_F(ScriptPlayerTest, ADragMovesAlongItsPathOverItsDuration) {
    Play("drag 0 0 600 0 over 0.1\n", 12);
    // Pressed at the start, six frames of movement, released at the end point.
    EXPECT_EQ(trace.front(), "down@1");
    // At 60 frames a second 0.1 s is six frames, so the movement fills frames 2 to 7 and the
    // release comes on 8.
    EXPECT_EQ(trace.back(), "up@8");
    EXPECT_EQ(E().GetInput().MousePosition(), (Vec2{600, 0}));
}

}  // namespace
