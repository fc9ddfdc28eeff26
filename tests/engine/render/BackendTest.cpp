// The SDL backends: uploads, texture lifetime, read-back, screenshots, headless without display.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SdlHeadlessBackend.h"
#include "engine/scene/Scene.h"
#include "engine/time/FrameClock.h"

using namespace engine;
using namespace render_test;

namespace {

using BackendTest = RenderTest;

// Rows count upwards, so repainting rows 5 to 9 of the red 10 x 10 texture leaves rows 0 to 4 as a
// red lower half. The halves differ so that a vertically flipped picture can be told from an
// upright one.
TexturePtr BottomRedTopBlueTexture() {
    auto t = SolidTexture(kRed, 10, 10);
    for (int y = 5; y < 10; ++y)
        for (int x = 0; x < 10; ++x) t->SetPixel32(x, y, kBlue);
    t->Apply();
    return t;
}

// UploadCount is a running total per texture, while UploadsInFrame counts for one frame number.
// The totals go 1 after the first frame, still 1 after an unchanged one, and 2 after a frame
// preceded by two Apply calls.
TEST_F(BackendTest, ATextureIsUploadedOnlyWhenItChangedAndAtMostOncePerFrame) {
    auto texture = SolidTexture(kRed);
    auto shared = SolidSprite(kGreen);
    Scene([&](engine::Scene& s) {
        AddSprite(s, "A", Sprite::Create(texture, {0, 0, 10, 10}, {0.5f, 0.5f}, kPixelsPerUnit));
        // Two renderers of another texture, in two batches (something else lies between).
        AddSprite(s, "B1", shared, {2, 0});
        AddSprite(s, "Mid", SolidSprite(kBlue), {4, 0});
        AddSprite(s, "B2", shared, {6, 0});
    });
    Render();
    EXPECT_EQ(texture->UploadCount(), 1);
    EXPECT_EQ(shared->GetTexture()->UploadCount(), 1);

    Render();  // nothing changed: nothing goes up
    EXPECT_EQ(texture->UploadCount(), 1);

    // Changed twice before one frame: one upload, showing the last change.
    texture->SetPixel32(5, 5, kGreen);
    texture->Apply();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) texture->SetPixel32(x, y, kWhite);
    texture->Apply();
    const FramePixels f = Render();
    EXPECT_EQ(texture->UploadCount(), 2);
    // FrameCount is read after Render has returned, so this relies on it still naming the frame
    // just drawn.
    EXPECT_EQ(texture->UploadsInFrame(E().Clock().FrameCount()), 1);
    // World (0, 0) is screen pixel (100, 50). The sprite starts at pixel (95, 45), so the sample
    // falls on texel (5, 5), the very one the first change painted green. An upload of that
    // earlier state would show green here instead of white.
    EXPECT_PRED2(Near, AtWorld(f, 0, 0), kWhite);
}

// The main texture is used through two paths at once, by the masked material and by a plain
// sprite. Neither path may add an upload of its own.
TEST_F(BackendTest, AMaskedTextureCountsOneUploadPerChangeToo) {
    auto main = SolidTexture(kRed);
    auto mask = SolidTexture({0, 0, 0, 255});
    auto material = std::make_shared<Material>("Unlit/TransparentMasked");
    material->SetTexture("_MainTex", main);
    material->SetTexture("_MaskTex", mask);
    Scene([&](engine::Scene& s) {
        // The same canvas drawn masked and plain in one frame.
        auto& o = s.CreateObject("Masked");
        o.AddComponent<MeshFilter>().mesh = Mesh::Quad({-1, -1, 2, 2});
        o.AddComponent<MeshRenderer>().material = material;
        AddSprite(s, "Plain", Sprite::Create(main, {0, 0, 10, 10}, {0.5f, 0.5f}, kPixelsPerUnit),
                  {3, 0});
    });
    Render();
    EXPECT_EQ(main->UploadsInFrame(E().Clock().FrameCount()), 1);
    // Apply alone counts as a change, even with no pixel written: the main texture goes from 1
    // upload to 2. The mask was not applied again and stays at 1.
    main->Apply();
    Render();
    EXPECT_EQ(main->UploadCount(), 2);
    EXPECT_EQ(mask->UploadCount(), 1);
    Render();
    EXPECT_EQ(main->UploadCount(), 2);
}

// The cache size is compared across frames while the test drops the last reference to one texture
// after another.
TEST_F(BackendTest, GpuCopiesOfDeadTexturesAreFreed) {
    SpriteRenderer* r = nullptr;
    Scene([&](engine::Scene& s) { r = &AddSprite(s, "A", SolidSprite(kRed)); });
    Render();
    const std::size_t before = Module().Backend().CachedTextureCount();
    EXPECT_GE(before, 1u);
    // Replacing the sprite drops the only reference to its texture.
    r->sprite = SolidSprite(kBlue);
    const FramePixels f = Render();
    // One copy has gone and one has come. If the red texture's copy were kept, the count would be
    // before + 1.
    EXPECT_EQ(Module().Backend().CachedTextureCount(), before);
    EXPECT_PRED2(Near, AtWorld(f, 0, 0), kBlue);
    r->sprite.reset();
    // Two frames pass before the count must be 0, which leaves the backend a frame of delay in
    // letting the copy go.
    Render();
    Render();
    EXPECT_EQ(Module().Backend().CachedTextureCount(), 0u);
}

// The texture lives on the stack and is reached through a raw pointer, so the backend can't depend
// on shared ownership to draw it. It has to outlive both Render calls.
TEST_F(BackendTest, TexturesNotHeldBySharedPointersStillDraw) {
    Texture onStack(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) onStack.SetPixel32(x, y, kGreen);
    class Direct : public BehaviourOf<Direct, Renderer> {
    public:
        const Texture* texture = nullptr;
        void Draw(DrawList& out) override {
            DrawList::State st;
            st.texture = texture;
            // The corners run bottom left, top left, top right, bottom right, in world units. The
            // object's transform is not applied, so the quad covers -1 to 1 on both axes wherever
            // the object stands.
            const Vec2 c[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
            out.AddQuad(st, c, {0, 0, 1, 1}, {255, 255, 255, 255});
        }
    };
    Scene([&](engine::Scene& s) { s.CreateObject("D").AddComponent<Direct>().texture = &onStack; });
    EXPECT_PRED2(Near, AtWorld(Render(), 0, 0), kGreen);
    // The second frame checks that the texture still draws once the backend has already met it.
    EXPECT_PRED2(Near, AtWorld(Render(), 0, 0), kGreen);
}

TEST_F(BackendTest, ScreenshotWritesAPngOfTheLastFrame) {
    testing_support::TempDir dir;
    EXPECT_FALSE(Module().SaveScreenshot(dir.Path() / "none.png"));  // nothing rendered yet
    // The sprite covers x -10 to -9 and y 4 to 5, which is exactly the 10 x 10 pixel block in the
    // top-left corner of the view.
    Scene([&](engine::Scene& s) { AddSprite(s, "A", SolidSprite(kRed), {-9.5f, 4.5f}); });
    Render();
    // The test doesn't create the "shots" directory, so saving only succeeds if SaveScreenshot
    // creates it.
    const auto path = dir.Path() / "shots" / "frame.png";
    ASSERT_TRUE(Module().SaveScreenshot(path));
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, kWidth);
    EXPECT_EQ(loaded->h, kHeight);
    // RGBA32 puts the bytes in memory as R, G, B, A on any byte order, so p[0] to p[3] can be read
    // straight into a Color32.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* p = static_cast<const std::uint8_t*>(rgba->pixels);
    // The sprite sits in the top-left corner; PNG rows run top-down.
    EXPECT_PRED2(Near, (Color32{p[0], p[1], p[2], p[3]}), kRed);
    // The pitch is the length of a row in bytes and may include padding, so it is used rather than
    // width * 4. Row 99 is the bottom one, where no sprite lies.
    const auto* q = p + (kHeight - 1) * rgba->pitch;
    EXPECT_PRED2(Near, (Color32{q[0], q[1], q[2], q[3]}), kBackground);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
}

TEST(HeadlessBackend, DrawsWithTheDummyVideoDriverAndWithNoDisplayAtAll) {
    // No video subsystem is started at all: the software renderer needs none.
    const char* previousDisplay = std::getenv("DISPLAY");
    // The value is copied before the environment changes, because the pointer from getenv may not
    // stay valid after unsetenv or setenv.
    const std::string saved = previousDisplay ? previousDisplay : "";
    unsetenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    for (int round = 0; round < 2; ++round) {  // engines one after another in one process
        Log::SetEchoToStderr(false);
        Engine engine{EngineConfig{}};
        RenderConfig config = RenderConfig::Headless(64, 32);
        // This turns the headless configuration into a request for a window. As no platform window
        // was installed, the module has to fall back to a 64 x 32 surface.
        config.output = RenderOutput::Window;
        auto& module = InstallRenderModule(engine, config);
        EXPECT_FALSE(module.IsWindowed());  // no window to draw into: headless instead
        EXPECT_EQ(module.Backend().OutputWidth(), 64);
        EXPECT_EQ(engine.GetPlatform().ScreenWidth(), 64);
        engine.Scenes().Register("S", [](engine::Scene& s) {
            // The scene has no renderers, so the green at pixel (10, 10) can only be the camera's
            // clear colour.
            s.CreateObject("Cam").AddComponent<Camera>().backgroundColor = Color(0, 1, 0, 1);
        });
        engine.Scenes().LoadScene("S");
        engine.Frame();
        const FramePixels f = module.ReadPixels();
        ASSERT_EQ(f.width, 64);
        EXPECT_PRED2(Near, f.At(10, 10), kGreen);
        Log::SetEchoToStderr(true);
    }
    if (previousDisplay) setenv("DISPLAY", saved.c_str(), 1);
}

TEST(WindowBackend, DrawsIntoTheWindowAndReadsTheLastFrameBack) {
    // SDL's dummy video driver has windows (software renderer only): enough to run the path.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Log::SetEchoToStderr(false);
    EngineConfig config;
    config.headless = false;
    Engine engine{config};
    SdlPlatformConfig pc;
    pc.windowed = true;
    pc.window.width = 320;
    pc.window.height = 180;
    // The platform must be installed before the render module, which looks for the platform's
    // window when it is set up.
    InstallSdlPlatform(engine, pc);
    auto& module = InstallRenderModule(engine);  // Auto: the platform's window
    ASSERT_TRUE(module.IsWindowed());
    EXPECT_EQ(module.Backend().OutputWidth(), 320);
    engine.Scenes().Register("S", [](engine::Scene& s) {
        auto& cam = s.CreateObject("Cam").AddComponent<Camera>();
        cam.orthographicSize = 0.9f;  // 1.8 units tall: 100 px per unit
        auto& o = s.CreateObject("Sprite");
        o.GetTransform().SetLocalPosition({-1, 0});
        // Ten texels at 10 per unit make one world unit, or 100 screen pixels. Centred on x = 160
        // - 100 = 60, the sprite covers x 10 to 110 and y 40 to 140.
        o.AddComponent<SpriteRenderer>().sprite =
            Sprite::Create(BottomRedTopBlueTexture(), {0, 0, 10, 10}, {0.5f, 0.5f}, 10);
    });
    engine.Scenes().LoadScene("S");
    engine.Frame();
    engine.Frame();
    const FramePixels f = module.ReadPixels();
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 180);
    // FramePixels rows count upwards, so y = 70 lies below the centre, in the red half, and y =
    // 110 above it, in the blue half.
    EXPECT_PRED2(Near, f.At(60, 70), kRed);  // sprite centre at (60, 90)
    EXPECT_PRED2(Near, f.At(60, 110), kBlue);
    // The scene's camera never sets a background, so a default-constructed Camera supplies the
    // expected colour. Pixel x = 200 is well to the right of the sprite's edge at 110.
    EXPECT_PRED2(Near, f.At(200, 90), ToColor32(Camera().backgroundColor));
    testing_support::TempDir dir;
    EXPECT_TRUE(module.SaveScreenshot(dir.Path() / "window.png"));
    EXPECT_TRUE(std::filesystem::file_size(dir.Path() / "window.png") > 0);
    Log::SetEchoToStderr(true);
}

}  // namespace
