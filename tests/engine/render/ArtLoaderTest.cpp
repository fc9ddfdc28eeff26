// Art from files: PNG and SVG textures and sprites, body-frame placement by viewBox, bad files.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/render/ArtLoader.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Scene.h"

using namespace engine;
using namespace render_test;

namespace {

using ArtLoaderTest = RenderTest;

// Needs no engine or window, so it uses plain TEST instead of the render fixture.
TEST(SvgViewBox, IsReadFromTheRootElement) {
    struct Case {
        const char* text;
        std::optional<Rect> expected;
    };
    // The cases contain decoys: a viewBox in a comment before the root, one on a child element,
    // and a root whose name merely starts with "svg". Commas, spaces and single quotes are
    // accepted. Without a viewBox, width and height give a rectangle at 0,0, so "30px" and "40"
    // become 30 by 40. Percentages give no size, and a negative width is refused.
    const Case cases[] = {
        {R"(<svg viewBox="380 1480 240 310"></svg>)", Rect{380, 1480, 240, 310}},
        {R"(<?xml version="1.0"?><!-- <svg viewBox="1 1 1 1"> --><svg xmlns="x" viewBox='0,0 , 10,20'/>)",
         Rect{0, 0, 10, 20}},
        {R"(<svg width="30px" height="40"><rect viewBox="1 2 3 4"/></svg>)", Rect{0, 0, 30, 40}},
        {R"(<svg width="100%" height="100%"></svg>)", std::nullopt},
        {R"(<svg viewBox="0 0 -5 10"></svg>)", std::nullopt},
        {R"(<svgx viewBox="0 0 5 10"></svgx>)", std::nullopt},
        {"not svg at all", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseSvgViewBox(c.text), c.expected);
    }
}

TEST_F(ArtLoaderTest, PlainLoadsUseTheDefaultsAndComeOutUpright) {
    // The name has no file extension. The loader finds the file itself.
    auto texture = E().Assets().Load<Texture>("art/engine/UprightMarker");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 40);
    EXPECT_EQ(texture->Height(), 40);
    // Row 0 is the bottom row: red there, blue on top, green in the top-left corner.
    EXPECT_PRED2(Near, texture->GetPixel32(20, 5), kRed);
    // Images usually store their top row first, so a missing flip would swap the red and blue
    // results.
    EXPECT_PRED2(Near, texture->GetPixel32(20, 35), kBlue);
    EXPECT_PRED2(Near, texture->GetPixel32(5, 35), kGreen);

    auto sprite = E().Assets().Load<Sprite>("art/engine/UprightMarker");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(sprite->PixelsPerUnit(), 100);
    // Compares pointers: the second load must return the same object, not an equal one.
    EXPECT_EQ(E().Assets().Load<Sprite>("art/engine/UprightMarker"), sprite);  // cached

    // On screen too (the sprite is 0.4 units: scale it up to 4 units).
    Scene([&](engine::Scene& s) {
        AddSprite(s, "M", sprite).Owner().GetTransform().SetLocalScale({10, 10, 1});
    });
    // The scaled sprite covers -2 to 2 on both axes, so the point 0.5,-1 falls on texture pixel
    // 25,10. That is in the red part, and the other two points fall in the blue and green parts,
    // which shows that drawing doesn't flip the image again.
    const FramePixels f = Render();
    EXPECT_PRED2(Near, AtWorld(f, 0.5f, -1), kRed);
    EXPECT_PRED2(Near, AtWorld(f, 0.5f, 1), kBlue);
    EXPECT_PRED2(Near, AtWorld(f, -1.5f, 1.5f), kGreen);
}

TEST_F(ArtLoaderTest, BodyFramePartsLineUpByTheirViewBoxAtAnyDensity) {
    // Lower part: 400..600 x 2400..2600 (red); upper: 450..550 x 2100..2400 (blue). With 100
    // SVG units per world unit and the feet centre as pivot, both drawn at one object:
    // red spans x -1..1, y 0..2; blue x -0.5..0.5, y 2..5.
    auto lower =
        LoadSprite(E().Assets(), "art/engine/FramePartLower", SvgSpriteOptions::BodyFrame(1, 100));
    // Loaded at twice the density of the lower part, so a pivot or size worked out in pixels
    // instead of SVG units would pull the two apart.
    auto upper =
        LoadSprite(E().Assets(), "art/engine/FramePartUpper", SvgSpriteOptions::BodyFrame(2, 100));
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->GetTexture()->Width(), 200);  // rasterised at 2 px per SVG unit
    EXPECT_EQ(upper->GetTexture()->Height(), 600);
    // 200 SVG units at 100 per world unit make 2. The upper part is 300 units high and makes 3,
    // although its texture has 600 rows.
    EXPECT_FLOAT_EQ(lower->WorldSize().x, 2);
    EXPECT_FLOAT_EQ(upper->WorldSize().y, 3);
    // Equal options return the cached sprite.
    EXPECT_EQ(
        LoadSprite(E().Assets(), "art/engine/FramePartUpper", SvgSpriteOptions::BodyFrame(2, 100)),
        upper);
    // The density is part of what identifies a cached sprite. Otherwise this call would return the
    // one rasterised at 2 pixels per unit.
    EXPECT_NE(
        LoadSprite(E().Assets(), "art/engine/FramePartUpper", SvgSpriteOptions::BodyFrame(1, 100)),
        upper);

    // Neither child gets an offset of its own, so the parts can line up only through their pivots.
    // For the upper part, the feet at 500,2600 put its lower edge at (2600 - 2400) / 100 = 2,
    // where the red part ends.
    Scene([&](engine::Scene& s) {
        auto& girl = s.CreateObject("Girl");
        girl.GetTransform().SetLocalPosition({3, -4});
        girl.AddChild("Lower").AddComponent<SpriteRenderer>().sprite = lower;
        girl.AddChild("Upper").AddComponent<SpriteRenderer>().sprite = upper;
    });
    const FramePixels f = Render();
    const float ox = 3, oy = -4;
    EXPECT_PRED2(Near, AtWorld(f, ox - 0.8f, oy + 0.2f), kRed);
    EXPECT_PRED2(Near, AtWorld(f, ox + 0.8f, oy + 1.8f), kRed);
    // Points just outside each part catch a wrong scale or a sideways shift: red ends at 1 from
    // the centre, blue at 0.5.
    EXPECT_PRED2(Near, AtWorld(f, ox - 1.2f, oy + 1), kBackground);
    EXPECT_PRED2(Near, AtWorld(f, ox, oy + 2.2f), kBlue);
    EXPECT_PRED2(Near, AtWorld(f, ox + 0.3f, oy + 4.8f), kBlue);
    EXPECT_PRED2(Near, AtWorld(f, ox + 0.7f, oy + 2.2f), kBackground);
    EXPECT_PRED2(Near, AtWorld(f, ox, oy - 0.2f), kBackground);  // nothing below the feet
}

TEST_F(ArtLoaderTest, SvgTexturesRasteriseAtTheSizeAsked) {
    auto t = LoadTexture(E().Assets(), "art/engine/White", 128, 128);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Width(), 128);
    EXPECT_EQ(t->Height(), 128);
    EXPECT_PRED2(Near, t->GetPixel32(64, 64), kWhite);
    // Asking for 128 by 128 first must not change what a plain load returns afterwards, which is
    // the 16 pixel default.
    EXPECT_EQ(E().Assets().Load<Texture>("art/engine/White")->Width(), 16);
}

TEST_F(ArtLoaderTest, MissingOrDamagedArtGivesNullAndALogLine) {
    EXPECT_EQ(E().Assets().Load<Sprite>("art/engine/NoSuchThing"), nullptr);
    EXPECT_TRUE(Log::Contains("NoSuchThing"));
    EXPECT_EQ(LoadSprite(E().Assets(), "art/engine/NoSuchThing", SvgSpriteOptions::BodyFrame()),
              nullptr);

    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "art");
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before it is loaded.
    std::ofstream(dir.Path() / "art" / "Broken.png") << "not a png";
    std::ofstream(dir.Path() / "art" / "Broken.svg") << "<html>no svg here</html>";
    std::ofstream(dir.Path() / "art" / "Empty.svg") << "";
    // Removes the messages about NoSuchThing, so the checks below can match only what the
    // following loads report.
    Log::Clear();
    EXPECT_EQ(LoadTextureFile(dir.Path() / "art" / "Broken.png"), nullptr);
    EXPECT_TRUE(Log::Contains("Broken.png"));
    EXPECT_EQ(LoadSpriteFile(dir.Path() / "art" / "Broken.svg"), nullptr);
    EXPECT_TRUE(Log::Contains("Not an SVG"));
    // An empty file exists but has no root element, so it must give null like the broken one.
    EXPECT_EQ(LoadSpriteFile(dir.Path() / "art" / "Empty.svg"), nullptr);
    EXPECT_EQ(LoadTextureFile(dir.Path() / "art" / "Missing.svg"), nullptr);
    EXPECT_TRUE(Log::Contains("Art not found"));
}

TEST_F(ArtLoaderTest, PngSpritesTakeTheirPivotInImagePixels) {
    testing_support::TempDir dir;
    // A 20 x 10 PNG written by SDL_image itself.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    const SDL_Rect top{0, 0, 20, 2};
    // Surface rows count downwards, so this paints the two topmost rows blue and leaves the other
    // eight red.
    SDL_FillRect(s, &top, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    ASSERT_EQ(IMG_SavePNG(s, (dir.Path() / "Flag.png").string().c_str()), 0);
    SDL_FreeSurface(s);

    SvgSpriteOptions o;
    // 10 is the full height of the image, so the point lies on its lower edge. Divided by the size
    // and turned upwards, it becomes 0 / 20 = 0 and 1 - 10 / 10 = 0.
    o.pivot = Vec2{0, 10};  // bottom-left in image pixels (y down)
    auto sprite = LoadSpriteFile(dir.Path() / "Flag.png", o);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Pivot(), (Vec2{0, 0}));
    EXPECT_PRED2(Near, sprite->GetTexture()->GetPixel32(5, 9), kBlue);  // top row is the last
    // Texture row 0 is the image's last row, number 9, which lies below the blue band.
    EXPECT_PRED2(Near, sprite->GetTexture()->GetPixel32(5, 0), kRed);
}

}  // namespace
