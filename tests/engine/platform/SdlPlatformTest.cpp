// The SDL platform: synthetic SDL events pumped into the engine's input, window and app state.

#include "engine/platform/SdlPlatform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// Set only between SetUp and TearDown of the fixture, which is why the listener checks it before
// writing.
std::vector<bool>* g_pauses = nullptr;

// Records each pause message in order, true for pause and false for resume, so that a repeated
// message is as visible as a missing one.
class PauseListener : public BehaviourOf<PauseListener> {
public:
    void OnApplicationPause(bool paused) override {
        if (g_pauses) g_pauses->push_back(paused);
    }
};

// Tests build raw SDL events, push them into SDL's real queue and then read the engine's state.
// The platform's own pump and translation are therefore part of what is tested.
class SdlPlatformTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform_ = &InstallSdlPlatform(E());  // headless: 1920 x 1080
        // The list is attached before the scene with the listener is loaded, so messages are
        // recorded from the start.
        g_pauses = &pauses_;
        LoadScene("S", [](Scene& s) { s.CreateObject("Listener").AddComponent<PauseListener>(); });
    }
    // Detaches the list first, so anything sent while the engine shuts down is not recorded.
    void TearDown() override {
        g_pauses = nullptr;
        EngineTest::TearDown();
    }
    // SDL_PushEvent copies the event, so a local one is enough. It returns 1 on success and 0 if a
    // filter dropped the event. A failed assertion here leaves only this helper; the test itself
    // goes on.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Takes y as SDL reports it, counted from the top. The default which stands for a real mouse;
    // SDL_TOUCH_MOUSEID marks mouse events that SDL made from a touch.
    static void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so only the member that belongs to the type may be filled in.
        // Button events carry a position of their own as well.
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }
    // Finger positions are fractions of the window from 0 to 1, not pixels, with y counted from
    // the top.
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    static void Wheel(float x, float y, bool flipped = false, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.which = which;
        // Only the precise values are set and the whole-number fields stay 0, so the fractions in
        // the wheel test must come from these.
        e.wheel.preciseX = x;
        e.wheel.preciseY = y;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        Push(e);
    }
    static void Key(SDL_Scancode code, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat ? 1 : 0;
        Push(e);
    }
    static void Window(Uint8 event, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        Push(e);
    }
    // The app's loop: pump, then run the frame.
    void Step() {
        // Events have to be pumped before the frame for that same frame to see them.
        platform_->PumpEvents();
        E().Frame();
    }
    Input& In() { return E().GetInput(); }

    SdlPlatform* platform_ = nullptr;
    std::vector<bool> pauses_;
};

// SDL counts y from the top and the engine from the bottom: with a height of 1080, 80 becomes 1000
// and 1080 becomes 0. A button's event alone moves the pointer, without a motion event first.
TEST_F(SdlPlatformTest, MouseDrivesThePrimaryPointerWithYFromTheBottom) {
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 80);
    Step();
    EXPECT_TRUE(In().GetMouseButtonDown(0));
    EXPECT_EQ(In().MousePosition(), (Vec2{100, 1000}));
    Mouse(SDL_MOUSEMOTION, 300, 1080);
    Step();
    EXPECT_TRUE(In().GetMouseButton(0));
    EXPECT_EQ(In().MousePosition(), (Vec2{300, 0}));
    Mouse(SDL_MOUSEBUTTONUP, 300, 1080);
    Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT);
    Step();
    EXPECT_TRUE(In().GetMouseButtonUp(0));
    // The right button is index 1. Both this press and the left button's release arrived in one
    // pump, and neither hides the other.
    EXPECT_TRUE(In().GetMouseButtonDown(1));
}

// The sum is 0.5 across and 1 + 1.5 - 1 = 1.5 up. The flipped turn is subtracted, and the 9 from
// the touch is ignored.
TEST_F(SdlPlatformTest, WheelTurnsAddUpInOneFrameAndAreGoneTheNext) {
    Wheel(0, 1);
    Wheel(0.5f, 1.5f);
    Wheel(0, 1, true);                      // "natural" scrolling reports the other way round
    Wheel(0, 9, false, SDL_TOUCH_MOUSEID);  // a touch pretending to be a wheel
    Step();
    EXPECT_EQ(In().MouseScrollDelta(), (Vec2{0.5f, 1.5f}));
    // A frame without wheel events must read zero, so the sum is not carried over.
    Step();
    EXPECT_EQ(In().MouseScrollDelta(), (Vec2{}));
}

// SDL finger ids can be any number, while the engine hands out the lowest free small id. Fractions
// become pixels with y turned over: (0.25, 0.25) gives 0.25 * 1920 = 480 and 0.75 * 1080 = 810.
TEST_F(SdlPlatformTest, TouchesMapFingersToSmallIdsAndMousePretendersAreIgnored) {
    Finger(SDL_FINGERDOWN, 123456789, 0.25f, 0.25f);
    Finger(SDL_FINGERDOWN, 42, 0.5f, 1.0f);
    Finger(SDL_FINGERDOWN, 1, 0.9f, 0.9f, SDL_MOUSE_TOUCHID);  // the mouse as a finger
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT,
          SDL_TOUCH_MOUSEID);  // a finger as the mouse
    Step();
    ASSERT_EQ(In().TouchCount(), 2);
    EXPECT_EQ(In().GetTouch(0).fingerId, 0);
    EXPECT_EQ(In().GetTouch(0).position, (Vec2{480, 810}));
    EXPECT_EQ(In().GetTouch(1).fingerId, 1);
    EXPECT_EQ(In().GetTouch(1).position, (Vec2{960, 0}));
    // The first finger is the primary pointer, once (not again through SDL's mouse copy).
    EXPECT_TRUE(In().GetMouseButtonDown(0));
    // Had SDL's copy been accepted, the pointer would be at (10, 1070).
    EXPECT_EQ(In().MousePosition(), (Vec2{480, 810}));

    Finger(SDL_FINGERMOTION, 42, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 123456789, 0.25f, 0.25f);
    Step();
    EXPECT_EQ(In().GetTouch(1).phase, TouchPhase::Moved);
    // A lifted finger is still listed for the frame in which it ended, so the release can be seen.
    EXPECT_EQ(In().GetTouch(0).phase, TouchPhase::Ended);
    // A new finger takes the freed id.
    Finger(SDL_FINGERDOWN, 777, 0.1f, 0.1f);
    Step();
    ASSERT_EQ(In().TouchCount(), 2);
    // The index in the list is not the id. Finger 42 keeps id 1 and has moved up to index 0, while
    // the new finger sits at index 1 with the freed id 0.
    EXPECT_EQ(In().GetTouch(1).fingerId, 0);
}

// Each case gets one step and no key release is sent. The third case expects false right after two
// presses, so the state must last a single frame and auto-repeat must not renew it.
TEST_F(SdlPlatformTest, EscapeAndTheBackButtonAreTheBackKey) {
    const struct {
        SDL_Scancode code;
        bool repeat;
        bool back;
    } cases[] = {{SDL_SCANCODE_ESCAPE, false, true},
                 {SDL_SCANCODE_AC_BACK, false, true},
                 {SDL_SCANCODE_ESCAPE, true, false},
                 {SDL_SCANCODE_A, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.code));
        Key(c.code, c.repeat);
        Step();
        EXPECT_EQ(In().BackPressed(), c.back);
        EXPECT_EQ(In().GetButtonDown("Cancel"), c.back);
    }
}

// Losing focus and being minimised often come together, and so do their opposites. Each group must
// give one message, not two.
TEST_F(SdlPlatformTest, LosingFocusPausesOnceAndReleasesWhatIsHeld) {
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    Step();
    ASSERT_TRUE(In().GetMouseButton(0));
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_MINIMIZED);
    // Only pumps, without a frame, to show that the pause is delivered during the pump itself.
    platform_->PumpEvents();
    EXPECT_EQ(pauses_, (std::vector<bool>{true}));
    EXPECT_TRUE(platform_->Paused());
    E().Frame();
    EXPECT_FALSE(In().GetMouseButton(0));
    // No button-up event was pushed. The release comes from the pause, so that a button let go
    // elsewhere does not stay held.
    EXPECT_TRUE(In().GetMouseButtonUp(0));
    Window(SDL_WINDOWEVENT_RESTORED);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Step();
    EXPECT_EQ(pauses_, (std::vector<bool>{true, false}));
}

TEST_F(SdlPlatformTest, ResizeChangesTheScreenSizeAndQuitEndsTheApp) {
    Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1280, 720);
    Step();
    EXPECT_EQ(E().GetPlatform().ScreenWidth(), 1280);
    EXPECT_EQ(E().GetPlatform().ScreenHeight(), 720);
    Mouse(SDL_MOUSEBUTTONDOWN, 0, 0);
    Step();
    // The top edge now maps to 720. A value of 1080 would mean that the old height was still used
    // for turning y over.
    EXPECT_EQ(In().MousePosition(), (Vec2{0, 720}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Step();
    EXPECT_TRUE(E().HasQuit());
}

// Checks the services through the log, since a headless run has no browser or motor to observe.
// The URL check is a static function and is tested on its own.
TEST_F(SdlPlatformTest, HeadlessServicesLogAndUrlsAreCheckedBeforeOpening) {
    platform_->OpenURL("https://example.com/privacy");
    EXPECT_TRUE(Log::Contains("Open URL: https://example.com/privacy"));
    platform_->Vibrate();  // no haptic device here
    EXPECT_TRUE(Log::Contains("Vibrate"));
    platform_->SetKeepScreenAwake(true);
    EXPECT_TRUE(platform_->KeepScreenAwake());

    // The accepted entries use the schemes http, https, market and itms-apps, and upper case is
    // allowed. Other schemes, text that starts like a command-line option, blanks, line breaks and
    // the empty string are refused.
    const struct {
        const char* url;
        bool ok;
    } cases[] = {{"https://example.com", true},
                 {"HTTP://example.com/a?b=c", true},
                 {"market://details?id=com.example.game", true},
                 {"itms-apps://itunes.apple.com/app/id1", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"--help", false},
                 {"https://example.com/a b", false},
                 {"https://example.com/\n--x", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(SdlPlatform::IsOpenableUrl(c.url), c.ok) << c.url;
}

// SDL's event queue belongs to the process and not to an engine, so events left by one engine are
// still there when the next is created. Every round leaves one behind on purpose.
TEST(SdlPlatformLifetime, EnginesOneAfterAnotherEachGetOnlyTheirOwnEvents) {
    for (int round = 0; round < 3; ++round) {
        Log::SetEchoToStderr(false);
        Engine engine{EngineConfig{}};
        SdlPlatform& platform = InstallSdlPlatform(engine);
        EXPECT_EQ(engine.GetInput().HasQueuedEvents(), false);
        platform.PumpEvents();
        EXPECT_FALSE(engine.GetInput().HasQueuedEvents());  // nothing left from the last round
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        SDL_PushEvent(&e);
        SDL_PushEvent(&e);  // left in the queue for the next engine to ignore
        SDL_Event one;
        // Takes one of the two events and hands it over directly. Calling PumpEvents here would
        // drain the queue and leave nothing for the next round to ignore.
        ASSERT_EQ(SDL_PollEvent(&one), 1);
        platform.HandleEvent(one);
        engine.Frame();
        EXPECT_TRUE(engine.GetInput().BackPressed());
        Log::SetEchoToStderr(true);
    }
}

TEST(SdlPlatformWindow, OpensAWindowWithTheDummyDriver) {
    // SDL reads this variable when its video part starts, so it has to be set before the platform
    // is installed.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Log::SetEchoToStderr(false);
    EngineConfig config;
    config.headless = false;
    Engine engine{config};
    SdlPlatformConfig pc;
    pc.windowed = true;
    SdlPlatform& platform = InstallSdlPlatform(engine, pc);
    // Stops here if no window was opened, as the checks below would say nothing about a windowed
    // platform.
    ASSERT_TRUE(platform.Windowed());
    // The dummy desktop is 1024 x 768: too small for 1920 x 1080.
    EXPECT_EQ(engine.GetPlatform().ScreenWidth(), SdlWindow::kSmallWidth);
    EXPECT_EQ(engine.GetPlatform().ScreenHeight(), SdlWindow::kSmallHeight);
    platform.SetKeepScreenAwake(true);
    // With a real window the request reaches SDL: keeping the screen awake turns its screen saver
    // off, and releasing it turns the saver on again.
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    platform.SetKeepScreenAwake(false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    Log::SetEchoToStderr(true);
}

// Both dimensions must fit, and an exact fit is enough. 1920 x 1050 has the width but lacks 30
// rows, so it gets the small size, as does a desktop reported as 0 x 0.
TEST(SdlWindowSize, DefaultsToTheReferenceSizeOnlyWhenTheDesktopHasRoom) {
    const struct {
        int dw, dh, w, h;
    } cases[] = {{1920, 1080, 1920, 1080},
                 {2560, 1440, 1920, 1080},
                 {1920, 1050, 1280, 720},
                 {1366, 768, 1280, 720},
                 {0, 0, 1280, 720}};
    for (const auto& c : cases) {
        // Starting from 0 makes a result that was never written fail the comparison.
        int w = 0, h = 0;
        SdlWindow::DefaultSizeFor(c.dw, c.dh, w, h);
        EXPECT_EQ(w, c.w) << c.dw << "x" << c.dh;
        EXPECT_EQ(h, c.h) << c.dw << "x" << c.dh;
    }
}

}  // namespace
