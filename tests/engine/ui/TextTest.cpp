// Text labels: rasterised with SDL_ttf headless, laid out in the rect, made again only when what
// they show changes.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace ui_test;

namespace {

// Checks text labels by what they leave behind: the rendered texture, the number of
// rasterisations, the broken lines and the batch drawn. MakeText builds one label, a test changes
// its fields, and Draw brings the label up to date and fills a fresh list. Glyph shapes are not
// compared; sizes are held to ranges, and this counter of mostly opaque pixels shows that
// something was really rendered. Results such as the lines or the resolved size are read after a
// Draw, while the preferred size can be asked for without one.
int CoveredPixels(const Texture& t) {
    int n = 0;
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x) n += t.GetPixel32(x, y).a > 128 ? 1 : 0;
    return n;
}

class TextTest : public UiTest {
protected:
    Text& MakeText(const std::string& s, Vec2 size = {400, 100}) {
        // Capturing by reference works because the scene is built before UiScene returns, as the
        // lookup below also needs.
        UiScene([&](Scene&, SceneObject& canvas) {
            auto& t = CreateUiObject(canvas, "Label", size).AddComponent<Text>();
            t.text = s;
            t.fontSize = 40;
        });
        return *CanvasObject().Find("Label")->GetComponent<Text>();
    }
    // The result refers to the fixture's single list, so the next call replaces what an earlier
    // reference shows.
    const DrawList& Draw(Text& t) {
        list_.Clear();
        t.Draw(list_);
        return list_;
    }
    DrawList list_;
};

TEST_F(TextTest, RendersGlyphPixelsIntoATextureDrawnAsOneTintedQuad) {
    Text& t = MakeText("Exit Game");
    t.color = {1, 0, 0, 1};
    const DrawList& list = Draw(t);
    ASSERT_EQ(list.Batches().size(), 1u);
    ASSERT_NE(t.RenderedTexture(), nullptr);
    EXPECT_EQ(list.Batches()[0].texture, t.RenderedTexture().get());
    // The red comes from the vertex colour, which is why a colour change needs no new texture.
    EXPECT_EQ(list.Vertices()[0].color, (Color32{255, 0, 0, 255}));
    const Texture& tex = *t.RenderedTexture();
    EXPECT_GT(CoveredPixels(tex), 200);
    // At 1080 lines the canvas is at 1 pixel per unit: a 40-unit font is about 40 pixels high.
    EXPECT_GT(tex.Height(), 35);
    EXPECT_LT(tex.Height(), 60);
    EXPECT_LT(tex.Width(), 400);
    // Upper-left: the text hangs from the rect's top-left corner.
    const Rect r = t.TextRect();
    // The label is 400 x 100 around its centre, so its left edge is at -200 and its top at 50.
    EXPECT_NEAR(r.xMin(), -200, 1e-3);
    EXPECT_NEAR(r.yMax(), 50, 1e-3);
}

TEST_F(TextTest, RasterisesAgainOnlyWhenTextSizeRectOrScaleChange) {
    Text& t = MakeText("Classy");
    Draw(t);
    EXPECT_EQ(t.RasterCount(), 1);
    // The revision is checked beside the raster count, so pixels rewritten in the same texture
    // would show up too.
    const std::uint64_t revision = t.RenderedTexture()->Revision();
    for (int i = 0; i < 3; ++i) E().Frame(), Draw(t);
    t.color = {0, 1, 0, 1};  // the colour is a tint, not a new texture
    Draw(t);
    EXPECT_EQ(t.RasterCount(), 1);
    EXPECT_EQ(t.RenderedTexture()->Revision(), revision);

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The changes add up, so their order matters to the checks after the loop: by then the font
    // size is 30 and the screen twice 1920 x 1080, which makes glyphs about 60 pixels high.
    const Change changes[] = {
        {"text", [&] { t.text = "Punk"; }},
        {"size", [&] { t.fontSize = 30; }},
        {"rect",
         [&] {
             CanvasObject().Find("Label")->GetRectTransform()->SetSizeDelta({300, 80});
         }},
        {"scale", [&] { E().GetPlatform().SetScreenSize(3840, 2160); }},
        {"alignment", [&] { t.alignment = TextAnchor::MiddleCenter; }},
        {"style", [&] { t.fontStyle = FontStyle::Bold; }},
    };
    int expected = 1;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        Draw(t);
        // The first Draw after a change must rasterise exactly once; the second, with nothing
        // changed, must reuse that texture.
        EXPECT_EQ(t.RasterCount(), ++expected);
        Draw(t);
        EXPECT_EQ(t.RasterCount(), expected);
    }
    // At twice the screen the same text has twice the pixels.
    EXPECT_GT(t.RenderedTexture()->Height(), 50);
    EXPECT_EQ(t.FaceName(), "DejaVuSans-Bold");
}

TEST_F(TextTest, WrapsAtTheRectWidthAndAlignsTheBlock) {
    Text& t = MakeText("Are sure you want to exit the game?", {300, 400});
    t.alignment = TextAnchor::LowerRight;
    Draw(t);
    ASSERT_GE(t.Lines().size(), 2u);
    // The canvas is at one pixel per unit here, so the texture's width can be compared with the
    // rect's.
    EXPECT_LE(t.RenderedTexture()->Width(), 300);
    const Rect r = t.TextRect();
    // Lower right in a centred 300 x 400 rect means a right edge at 150 and a bottom edge at -200.
    EXPECT_NEAR(r.xMax(), 150, 1e-3);
    EXPECT_NEAR(r.yMin(), -200, 1e-3);
    // Explicit line breaks always break; overflow keeps each paragraph on one line.
    t.text = "one\ntwo words here";
    t.horizontalOverflow = HorizontalWrapMode::Overflow;
    Draw(t);
    EXPECT_EQ(t.Lines(), (std::vector<std::string>{"one", "two words here"}));
    // A word longer than the line breaks between characters rather than spilling over.
    t.horizontalOverflow = HorizontalWrapMode::Wrap;
    t.text = "Supercalifragilisticexpialidocious";
    Draw(t);
    EXPECT_GE(t.Lines().size(), 2u);
    EXPECT_LE(t.RenderedTexture()->Width(), 300);
    // Truncating drops lines that end below the rect.
    CanvasObject().Find("Label")->GetRectTransform()->SetSizeDelta({300, 60});
    // One line of a 40-unit font fits in a height of 60, two do not, so only the first is kept.
    t.verticalOverflow = VerticalWrapMode::Truncate;
    t.text = "Are sure you want to exit the game?";
    Draw(t);
    EXPECT_EQ(t.Lines().size(), 1u);
}

TEST_F(TextTest, BestFitPicksTheLargestSizeThatFits) {
    Text& t = MakeText("Rock chicks rule the world!", {300, 60});
    t.resizeTextForBestFit = true;
    t.resizeTextMinSize = 8;
    t.resizeTextMaxSize = 80;
    Draw(t);
    const int fitted = t.ResolvedFontSize();
    // Staying strictly between the limits shows that the size came from fitting and not from
    // falling back to either end.
    EXPECT_GT(fitted, 8);
    EXPECT_LT(fitted, 80);
    EXPECT_LE(t.RenderedTexture()->Height(), 60);
    // A taller rect fits a larger size.
    CanvasObject().Find("Label")->GetRectTransform()->SetSizeDelta({300, 200});
    // Only the rect has changed, so the larger size shows that the fit is worked out again for the
    // new height.
    Draw(t);
    EXPECT_GT(t.ResolvedFontSize(), fitted);
}

TEST_F(TextTest, PreferredSizeMeasuresTheText) {
    Text& t = MakeText("Level");
    // Nothing has been drawn yet, so measuring must not depend on an earlier Draw.
    EXPECT_GT(t.PreferredWidth(), 40);
    EXPECT_LT(t.PreferredWidth(), 200);
    EXPECT_GT(t.PreferredHeight(), 35);
    t.text = "Level\nUp";
    EXPECT_GT(t.PreferredHeight(), 80);
}

TEST_F(TextTest, AMissingFaceFallsBackToDejaVuSansOnce) {
    Text& t = MakeText("Hi");
    t.font = "NoSuchFace";
    Draw(t);
    EXPECT_EQ(Log::CountContaining("Font 'NoSuchFace' not found; using DejaVuSans"), 1u);
    EXPECT_GT(CoveredPixels(*t.RenderedTexture()), 10);
    t.text = "Hi there";
    // The new text forces another rasterisation with the same missing face, yet the message count
    // must stay at one.
    Draw(t);
    EXPECT_EQ(Log::CountContaining("Font 'NoSuchFace' not found"), 1u);
    // Names that are paths are not looked up.
    auto fonts = FontLibrary::Acquire();
    EXPECT_TRUE(fonts->Resolve("../../etc/passwd").empty());
    EXPECT_TRUE(fonts->Resolve("/usr/share/fonts/truetype/dejavu/DejaVuSans").empty());
    // The bare name does resolve, so the empty results above are not due to a library without
    // fonts.
    EXPECT_FALSE(fonts->Resolve("DejaVuSans").empty());
}

TEST_F(TextTest, EmptyTextDrawsNothingAndACopyHasItsOwnTexture) {
    Text& t = MakeText("");
    EXPECT_TRUE(Draw(t).Batches().empty());
    t.text = "Punk";
    Draw(t);
    SceneObject& copy = Instantiate(*CanvasObject().Find("Label"), &CanvasObject());
    auto* ct = copy.GetComponent<Text>();
    // The original already has a texture when it is copied; the copy must start without one, or
    // both labels would share pixels.
    EXPECT_EQ(ct->RenderedTexture(), nullptr);
    ct->text = "Classy";
    Draw(*ct);
    EXPECT_NE(ct->RenderedTexture(), t.RenderedTexture());
    // One rasterisation in all: the empty text caused none, and neither did drawing the copy.
    EXPECT_EQ(t.RasterCount(), 1);
}

}  // namespace
