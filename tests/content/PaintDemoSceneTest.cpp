// The painting demonstration, headless with the real render and UI modules: the page loads,
// the pointer paints where it is, the buttons switch tools, and undo and redo work.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "content/PaintDemoScene.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/SceneManager.h"
#include "game/paint/PaintUndoManager.h"
#include "game/paint/Tintora.h"
#include "support/GameFixture.h"
#include "support/XWindowGame.h"

using namespace engine;

namespace {

constexpr int kWidth = 960, kHeight = 540;

class PaintDemoTest : public testing_support::GameFixture {
protected:
    void SetUp() override {
        options.width = kWidth;
        options.height = kHeight;
        GameFixture::SetUp();
        content::RegisterPaintDemoScene(E().Scenes());
        E().Scenes().LoadScene(content::kPaintDemoScene);
        E().RunFrames(3);
    }
    SceneObject& Page() { return *E().FindObject("Page"); }
    Tintora::Tintora& Canvas() { return *Page().GetComponent<Tintora::Tintora>(); }
    content::PaintDemoController& Controller() {
        return *Page().GetComponent<content::PaintDemoController>();
    }
    // Canvas reference point -> screen pixel at this size.
    static Vec2 At(float x, float y) {
        return Vec2{x, y} * (static_cast<float>(kHeight) / 1080.0f);
    }
    // Page pixel (of 512) -> screen pixel: the page spans canvas units 580..1340 and 125..885.
    static Vec2 OnPage(float px, float py) {
        return At(580 + (px + 0.5f) * 760 / 512, 125 + (py + 0.5f) * 760 / 512);
    }
    void Click(Vec2 at) {
        E().GetInput().QueuePointerDown(at);
        E().GetInput().QueuePointerUp(at);
        E().RunFrames(3);
    }
    void Stroke(std::initializer_list<Vec2> path) {
        auto it = path.begin();
        E().GetInput().QueuePointerDown(*it);
        E().Frame();
        for (++it; it != path.end(); ++it) {
            E().GetInput().QueuePointerMove(*it);
            E().Frame();
        }
        E().GetInput().QueuePointerUp(*(path.end() - 1));
        E().RunFrames(2);
    }
    const std::uint8_t* Px(int x, int y) {
        return &Canvas().pixels[(static_cast<std::size_t>(y) * 512 + x) * 4];
    }
};

}  // namespace

TEST_F(PaintDemoTest, ThePageLoadsAndThePenPaintsUnderThePointer) {
    auto& c = Canvas();
    ASSERT_EQ(c.texWidth, 512);
    ASSERT_EQ(c.texHeight, 512);
    // White paper with dark outlines somewhere.
    int dark = 0;
    for (std::size_t i = 0; i < c.pixels.size(); i += 4) dark += c.pixels[i] < 60;
    EXPECT_GT(dark, 2000);
    EXPECT_EQ(c.maskPixels.size(), c.pixels.size());
    Stroke({OnPage(470, 470), OnPage(480, 470), OnPage(490, 470)});
    EXPECT_EQ(Px(480, 470)[0], 230);  // the first colour, red
    EXPECT_EQ(Px(480, 470)[1], 51);
    EXPECT_EQ(Controller().undo->steps.size(), 1u);
}

TEST_F(PaintDemoTest, ToolButtonsSwitchTheCanvasModes) {
    // Tool buttons: two columns in the left panel (centre 290, 530 - 10), rows 118 apart.
    auto tool = [](int i) {
        return At(290 + (i % 2 == 0 ? -122.0f : 122.0f),
                  530 + 360.0f - static_cast<float>(i / 2) * 118.0f);
    };
    Click(tool(content::PaintDemoController::Fill));
    EXPECT_EQ(Canvas().drawMode, Tintora::DrawMode::FloodFill);
    Click(tool(content::PaintDemoController::Stickers));
    EXPECT_EQ(Canvas().drawMode, Tintora::DrawMode::Stamp);
    Click(tool(content::PaintDemoController::Line));
    EXPECT_TRUE(Canvas().isLinePaint);
    Click(tool(content::PaintDemoController::MaskFill));
    EXPECT_TRUE(Canvas().useMaskLayerOnly);
    EXPECT_TRUE(Log::Contains("PaintDemo: tool Mask fill"));
}

TEST_F(PaintDemoTest, AMaskFillColoursAWholeAreaAndUndoRedoGiveItBack) {
    Controller().SelectTool(content::PaintDemoController::MaskFill);
    Controller().SelectColour(5);
    const std::vector<std::uint8_t> before = Canvas().pixels;
    // The sun's middle (page pixel 92, 512 - 92 from the bottom).
    Click(OnPage(92, 420));
    const std::vector<std::uint8_t> filled = Canvas().pixels;
    EXPECT_NE(filled, before);
    EXPECT_EQ(Px(92, 420)[2], 230);  // blue channel of the sixth colour
    // Undo and redo through the buttons at the bottom of the right panel.
    Click(At(1920 - 290 - 108, 530 - 330));
    EXPECT_EQ(Canvas().pixels, before);
    Click(At(1920 - 290 + 108, 530 - 330));
    EXPECT_EQ(Canvas().pixels, filled);
}

TEST_F(PaintDemoTest, AScreenshotShowsThePage) {
    Controller().SelectTool(content::PaintDemoController::Dots);
    Controller().SelectSize(2);
    Stroke({OnPage(300, 60), OnPage(340, 70), OnPage(380, 80)});
    E().RunFrames(2);
    FramePixels frame = E().GetModule<RenderModule>()->ReadPixels();
    ASSERT_EQ(frame.width, kWidth);
    // The middle of the page is the paper (bright), not the background.
    const Color32 mid = frame.At(kWidth / 2, kHeight / 2 + 80);
    EXPECT_GT(mid.r + mid.g + mid.b, 500);
    if (const char* dir = std::getenv("MB_PAINT_DEMO_SHOT"))
        E().GetModule<RenderModule>()->SaveScreenshot(std::string(dir) + "/paint-demo.png");
}

// --- A real window under Xvfb -----------------------------------------------------------------

namespace {

// Share of the pixels of one row (from the top), x0 .. x1, that are the demo's red.
double RedShare(const std::filesystem::path& png, int row, int x0, int x1) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    int red = 0;
    for (int x = x0; x <= x1; ++x) {
        const auto* p = static_cast<const std::uint8_t*>(s->pixels) + row * s->pitch + x * 4;
        red += p[0] > 200 && p[1] < 90 && p[2] < 90;
    }
    SDL_FreeSurface(s);
    return static_cast<double>(red) / (x1 - x0 + 1);
}

}  // namespace

TEST(PaintDemoWindowTest, ARealPointerPaintsWhereItIsAndUndoTakesItBack) {
    if (!testing_support::XWindowGame::Available()) GTEST_SKIP() << "needs Xvfb and xdotool";
    testing_support::XWindowGame game;
    ASSERT_TRUE(game.Launch({"--scene", "PaintDemo", "--size", "960x540", "--seconds", "120"}))
        << game.Log();
    // Window pixels, origin top-left: the page spans x 290..670, y 98..478. A slow pen stroke
    // along row 440, below the hill's outline (a mouse's stamps are not joined by lines).
    std::vector<std::pair<int, int>> path;
    for (int x = 330; x <= 630; x += 4) path.emplace_back(x, 440);
    game.Drag(path, 25);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    game.Xdotool("key --window %w F12");
    const auto painted = game.Screenshots() / "window-001.png";
    ASSERT_TRUE(game.WaitForFile(painted)) << game.Log();
    // Undo, bottom of the right panel.
    game.Xdotool("mousemove --window %w 761 440 click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    game.Xdotool("key --window %w F12");
    const auto undone = game.Screenshots() / "window-002.png";
    ASSERT_TRUE(game.WaitForFile(undone)) << game.Log();
    EXPECT_TRUE(game.Quit());

    EXPECT_GT(RedShare(painted, 440, 340, 620), 0.85) << "the stroke is not under the pointer";
    EXPECT_LT(RedShare(painted, 400, 340, 620), 0.05) << "paint landed off the stroke";
    EXPECT_LT(RedShare(undone, 440, 340, 620), 0.05) << "undo left the stroke";
}
