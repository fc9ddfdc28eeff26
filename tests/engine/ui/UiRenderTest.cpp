// What UI graphics put on screen, through the headless renderer: a 480 x 270 surface, so the
// canvas is at a quarter scale (a reference unit is a quarter pixel).

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace ui_test;

namespace {

constexpr Color32 kBackground{0, 0, 0, 255};

bool Near(Color32 a, Color32 b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class UiRenderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        render_ = &InstallRenderModule(E(), RenderConfig::Headless(480, 270));
    }
    void Build(std::function<void(Scene&, SceneObject&)> build) {
        UiScene([build = std::move(build)](Scene& s, SceneObject& canvas) {
            s.Find("Main Camera")->GetComponent<Camera>()->backgroundColor = Color::Black();
            build(s, canvas);
        });
    }
    FramePixels Render() {
        E().Frame();
        return render_->ReadPixels();
    }
    // The pixel at a reference point.
    static Color32 At(const FramePixels& f, Vec2 reference) {
        return f.At(static_cast<int>(reference.x / 4), static_cast<int>(reference.y / 4));
    }
    RenderModule* render_ = nullptr;
};

TEST_F(UiRenderTest, ImagesLandWhereTheirRectsAreClippedByMasks) {
    Build([](Scene&, SceneObject& canvas) {
        // A red 400 x 400 square at the centre, and a green one half inside a 200-wide mask.
        CreateUiObject(canvas, "Red", {400, 400}).AddComponent<Image>().color = {1, 0, 0, 1};
        SceneObject& mask = CreateUiObject(canvas, "Mask", {200, 200}, {-600, 0});
        mask.AddComponent<RectMask2D>();
        CreateUiObject(mask, "Green", {400, 100}, {100, 0}).AddComponent<Image>().color = {0, 1, 0,
                                                                                           1};
    });
    const FramePixels f = Render();
    ASSERT_FALSE(f.Empty());
    EXPECT_EQ(f.width, 480);
    EXPECT_TRUE(Near(At(f, {960, 540}), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(f, {1150, 730}), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(f, {1180, 540}), kBackground));
    EXPECT_TRUE(Near(At(f, {400, 540}), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(f, {500, 540}), kBackground));  // on the green image, outside the mask
}

TEST_F(UiRenderTest, ARadialFillShowsOnlyItsSweep) {
    Build([](Scene&, SceneObject& canvas) {
        auto& ring = CreateUiObject(canvas, "Ring", {400, 400}).AddComponent<Image>();
        ring.type = Image::Type::Filled;
        ring.fillOrigin = static_cast<int>(Image::Origin360::Top);
        ring.fillAmount = 0.25f;
    });
    const FramePixels f = Render();
    EXPECT_TRUE(Near(At(f, {1060, 640}), {255, 255, 255, 255}));  // top right
    EXPECT_TRUE(Near(At(f, {860, 640}), kBackground));            // top left
    EXPECT_TRUE(Near(At(f, {1060, 440}), kBackground));           // bottom right
}

TEST_F(UiRenderTest, TextShowsItsGlyphsInItsColourInsideItsRect) {
    Build([](Scene&, SceneObject& canvas) {
        auto& t = CreateUiObject(canvas, "Label", {800, 200}).AddComponent<Text>();
        t.text = "MAKEOVER";
        t.fontSize = 120;
        t.alignment = TextAnchor::MiddleCenter;
        t.color = {0, 0, 1, 1};
    });
    const FramePixels f = Render();
    int blue = 0, outside = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Color32 c = f.At(x, y);
            if (Near(c, kBackground)) continue;
            const bool inRect = x >= (960 - 400) / 4 && x <= (960 + 400) / 4 &&
                                y >= (540 - 100) / 4 && y <= (540 + 100) / 4;
            if (!inRect) ++outside;
            if (c.b > 200 && c.r < 60 && c.g < 60) ++blue;
        }
    EXPECT_GT(blue, 100);
    EXPECT_EQ(outside, 0);
    // Rasterised at the screen's pixel scale: 120 units at a quarter scale is ~30 pixels high.
    auto* t = CanvasObject().Find("Label")->GetComponent<Text>();
    EXPECT_LT(t->RenderedTexture()->Height(), 45);
    EXPECT_GT(t->RenderedTexture()->Height(), 25);
}

TEST_F(UiRenderTest, ACanvasOnAHigherSortingLayerCoversTheWorld) {
    SortingLayers::Set({"Default", "UI"});
    Build([](Scene& s, SceneObject& canvas) {
        canvas.GetComponent<Canvas>()->sortingLayerName = "UI";
        CreateUiObject(canvas, "Panel", {400, 400}).AddComponent<Image>().color = {0, 0, 1, 1};
        // A world sprite on the default layer, drawn later in the hierarchy, under the UI.
        auto tex = std::make_shared<Texture>(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) tex->SetPixel32(x, y, {255, 0, 0, 255});
        tex->Apply();
        auto& sprite = s.CreateObject("World").AddComponent<SpriteRenderer>();
        sprite.sprite = Sprite::Create(tex, {0, 0, 4, 4}, {0.5f, 0.5f}, 0.5f);  // 8 x 8 world units
    });
    const FramePixels f = Render();
    EXPECT_TRUE(Near(At(f, {960, 540}), {0, 0, 255, 255}));
    // The sprite shows around the panel: a world unit is 100 reference units at 10.8 units tall.
    EXPECT_TRUE(Near(At(f, {960 + 300, 540}), {255, 0, 0, 255}));
    SortingLayers::Set({"Default"});
}

}  // namespace
