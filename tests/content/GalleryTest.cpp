// The engine gallery: a golden image of its first second, its controls driven by input, and
// (when Xvfb and xdotool are there) a real window driven by real X pointer events.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "content/GalleryScene.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/ScrollRect.h"
#include "support/GameFixture.h"
#include "support/XWindowGame.h"

using namespace engine;

namespace {

constexpr int kWidth = 960, kHeight = 540;
const std::string kGolden = std::string(MB_SOURCE_DIR) + "/tests/golden/gallery-960x540.png";

class GalleryTest : public testing_support::GameFixture {
protected:
    void SetUp() override {
        options.width = kWidth;
        options.height = kHeight;
        GameFixture::SetUp();
        E().Scenes().LoadScene(content::kGalleryScene);
    }
    content::GalleryController& Controller() {
        return *E().FindObject("Dancer")->GetComponent<content::GalleryController>();
    }
    // Canvas reference point -> screen pixel at this size.
    Vec2 At(float x, float y) { return Vec2{x, y} * (static_cast<float>(kHeight) / 1080.0f); }
};

TEST_F(GalleryTest, MatchesItsGoldenImage) {
    E().RunFrames(30);
    FramePixels frame = E().GetModule<RenderModule>()->ReadPixels();
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    if (std::getenv("MB_UPDATE_GOLDEN")) {
        ASSERT_TRUE(E().GetModule<RenderModule>()->SaveScreenshot(kGolden));
        GTEST_SKIP() << "golden image written to " << kGolden;
    }
    SDL_Surface* loaded = IMG_Load(kGolden.c_str());
    ASSERT_NE(loaded, nullptr) << "no golden image at " << kGolden
                               << " (run with MB_UPDATE_GOLDEN=1)";
    SDL_Surface* golden = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(golden->w, kWidth);
    ASSERT_EQ(golden->h, kHeight);
    // Tolerance: a channel may differ by up to 16 on at most 0.5 % of the pixels (edges of
    // text and shapes), and the mean difference stays below 1 level.
    long offPixels = 0;
    double total = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto* g = static_cast<const std::uint8_t*>(golden->pixels) +
                            (kHeight - 1 - y) * golden->pitch + x * 4;
            const Color32 c = frame.At(x, y);
            const int d =
                std::max({std::abs(c.r - g[0]), std::abs(c.g - g[1]), std::abs(c.b - g[2])});
            total += d;
            offPixels += d > 16;
        }
    SDL_FreeSurface(golden);
    EXPECT_LE(offPixels, kWidth * kHeight / 200) << "pixels off by more than 16";
    EXPECT_LT(total / (kWidth * kHeight), 1.0);
}

TEST_F(GalleryTest, TheAnimateButtonPlaysAnAnimationWhoseEventBurstsParticles) {
    E().RunFrames(10);
    Input& in = E().GetInput();
    in.QueuePointerDown(At(1620, 740));
    in.QueuePointerUp(At(1620, 740));
    E().RunSeconds(0.3);
    EXPECT_EQ(Controller().animationEvents, 0);
    E().RunSeconds(0.5);
    EXPECT_EQ(Controller().animationEvents, 1);
    EXPECT_EQ(Controller().bursts, 1);
    EXPECT_GT(Controller().particles->ParticleCount(), 0);
}

TEST_F(GalleryTest, DraggingTheListScrollsIt) {
    E().RunFrames(10);
    auto* scroll = E().FindObject("Canvas/ScrollList/Viewport")->GetComponent<ScrollRect>();
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f, 1e-3);
    Input& in = E().GetInput();
    in.QueuePointerDown(At(300, 300));
    for (int i = 1; i <= 10; ++i) {
        E().Frame();
        in.QueuePointerMove(At(300, 300 + 40.0f * i));
    }
    in.QueuePointerUp(At(300, 700));
    E().RunSeconds(1);
    EXPECT_LT(scroll->VerticalNormalizedPosition(), 0.9f);
    EXPECT_TRUE(Controller().scrolled);
    EXPECT_EQ(Controller().bursts, 0);  // a drag is no click
}

TEST_F(GalleryTest, TheWheelScrollsTheListEvenBetweenItsRows) {
    E().RunFrames(10);
    auto* scroll = E().FindObject("Canvas/ScrollList/Viewport")->GetComponent<ScrollRect>();
    Input& in = E().GetInput();
    // Rows are 90 tall with 12 between them from the view's top at 830: (300, 734) is a gap.
    in.QueuePointerMove(At(300, 734));
    in.QueueScroll({0, -2});
    E().RunFrames(2);
    const float afterGap = scroll->VerticalNormalizedPosition();
    EXPECT_LT(afterGap, 1.0f);
    in.QueuePointerMove(At(300, 500));  // over a row
    in.QueueScroll({0, -2});
    E().RunFrames(2);
    EXPECT_LT(scroll->VerticalNormalizedPosition(), afterGap);
    EXPECT_EQ(Controller().bursts, 0);
}

// --- A real window under Xvfb -----------------------------------------------------------------

TEST(GalleryWindowTest, RealPointerEventsPressAButtonDragTheListAndFireTheAnimation) {
    if (!testing_support::XWindowGame::Available()) GTEST_SKIP() << "needs Xvfb and xdotool";
    testing_support::XWindowGame game;
    ASSERT_TRUE(game.Launch({"--scene", "Gallery", "--size", "960x540", "--seconds", "120"}))
        << game.Log();
    // Window coordinates, origin top-left.
    game.Xdotool("mousemove --window %w 810 170 click 1");  // Animate
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::vector<std::pair<int, int>> up;  // the list, dragged up
    for (int i = 0; i <= 10; ++i) up.emplace_back(150, 370 - 20 * i);
    game.Drag(up);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    game.Xdotool("key --window %w Escape");
    EXPECT_TRUE(game.Quit());  // a terminated game quits as a closed window does: it saves
    const std::string output = game.Log();
    EXPECT_NE(output.find("Gallery: animation event 1"), std::string::npos) << output;
    EXPECT_NE(output.find("Gallery: list scrolled"), std::string::npos) << output;
    EXPECT_NE(output.find("Application quit"), std::string::npos) << output;
}

}  // namespace
