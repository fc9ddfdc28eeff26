// The engine gallery: a golden image of its first second, its controls driven by input, and
// (when Xvfb and xdotool are there) a real window driven by real X pointer events.

#include <gtest/gtest.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "content/GalleryScene.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderModule.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/ScrollRect.h"
#include "support/GameFixture.h"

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
    ASSERT_NE(loaded, nullptr) << "no golden image at " << kGolden << " (run with MB_UPDATE_GOLDEN=1)";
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
            const auto* g = static_cast<const std::uint8_t*>(golden->pixels) + (kHeight - 1 - y) * golden->pitch + x * 4;
            const Color32 c = frame.At(x, y);
            const int d = std::max({std::abs(c.r - g[0]), std::abs(c.g - g[1]), std::abs(c.b - g[2])});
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

// --- A real window under Xvfb -----------------------------------------------------------------

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string Capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 256> buffer{};
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    if (pipe) pclose(pipe);
    return out;
}

TEST(GalleryWindowTest, RealPointerEventsPressAButtonDragTheListAndFireTheAnimation) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    testing_support::TempDir work;
    const std::string display = ":" + std::to_string(90 + getpid() % 500);
    const pid_t xvfb = fork();
    if (xvfb == 0) {
        // Not on our output: the test runner waits for that to close.
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    // The server goes with the test, however it ends.
    struct Stop {
        pid_t pid;
        ~Stop() {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } stopServer{xvfb};
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    // xdotool talks to the test's own X server.
    const std::string env = "DISPLAY=" + display + " ";
    const std::string log = (work.Path() / "game.log").string();
    const std::string dataDir = (work.Path() / "data").string();
    const pid_t game = fork();
    if (game == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);  // the test runner's dummy driver must not reach it
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(MB_GAME_BINARY, "makeover-battle", "--scene", "Gallery", "--size", "960x540", "--seconds", "120",
              "--data-dir", dataDir.c_str(), nullptr);
        _exit(127);
    }
    struct StopGame {
        pid_t pid;
        bool done = false;
        ~StopGame() {
            if (done) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } stopGame{game};
    // Wait for the window, then drive it with X events in window coordinates (top-left origin).
    std::string window;
    for (int i = 0; i < 150 && window.empty(); ++i) {  // up to 30 s on a busy machine
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        window = Capture(env + "xdotool search --name 'Makeover Battle' 2>/dev/null | head -1");
        while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
    }
    ASSERT_FALSE(window.empty()) << Capture("cat '" + log + "'");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string x = env + "xdotool ";
    std::system((x + "mousemove --window " + window + " 810 170 click 1").c_str());  // Animate
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::system((x + "mousemove --window " + window + " 150 370 mousedown 1").c_str());  // the list
    for (int i = 1; i <= 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        std::system((x + "mousemove --window " + window + " 150 " + std::to_string(370 - 20 * i)).c_str());
    }
    std::system((x + "mouseup 1").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    std::system((x + "key --window " + window + " Escape").c_str());
    // A terminated game quits as a closed window does: it saves on the way out.
    kill(game, SIGTERM);
    for (int i = 0; i < 100 && !stopGame.done; ++i) {
        stopGame.done = waitpid(game, nullptr, WNOHANG) == game;
        if (!stopGame.done) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string output = Capture("cat '" + log + "'");
    EXPECT_NE(output.find("Gallery: animation event 1"), std::string::npos) << output;
    EXPECT_NE(output.find("Gallery: list scrolled"), std::string::npos) << output;
    EXPECT_NE(output.find("Application quit"), std::string::npos) << output;
}

}  // namespace
