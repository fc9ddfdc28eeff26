// Texture utilities: the pixel formulas (through the float pixel lists, as written) against the
// fast paths, byte for byte, and the edges the make-up stage relies on.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "game/paint/PaintUtils.h"
#include "support/TestEngine.h"

using engine::Color;
using engine::Texture;
using Tintora::PaintUtils;

namespace {

class PaintUtilsTest : public testing_support::QuietLogTest {};

// A 128 x 128 base whose channels run through every byte value in different orders.
std::shared_ptr<Texture> EveryByteBase() {
    // The casts keep the low byte, so over 16384 pixels each channel repeats every 256.
    // Multiplying by 7 or 13, both odd, still reaches every byte value. Pixel 1 is {1, 254, 10,
    // 14}.
    auto t = std::make_shared<Texture>(128, 128);
    auto raw = t->MutableRawData();
    for (std::size_t i = 0; i < raw.size() / 4; ++i) {
        raw[i * 4 + 0] = static_cast<std::uint8_t>(i);
        raw[i * 4 + 1] = static_cast<std::uint8_t>(255 - i);
        raw[i * 4 + 2] = static_cast<std::uint8_t>(i * 7 + 3);
        raw[i * 4 + 3] = static_cast<std::uint8_t>(i * 13 + 1);
    }
    return t;
}

// P[i] = c x B[i] through the float pixel lists and the platform's float-to-byte conversion.
std::vector<engine::Color32> Reference(Color c, const Texture& base) {
    // The slow route that the fast one is measured against. It must not call PaintUtils, or the
    // comparison would prove nothing.
    std::vector<Color> b = base.GetPixels();
    std::vector<engine::Color32> out;
    for (const Color& p : b) out.push_back(engine::ToColor32(c * p));
    return out;
}

}  // namespace

TEST_F(PaintUtilsTest, CombineColorAndTexMatchesTheFloatFormulaForEveryByteAndManyColours) {
    auto base = EveryByteBase();
    std::vector<Color> colours = {
        {1, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0.25f},     {0, 0, 0, 0},
        {1, 1, 1, 1}, {0.999f, 0.001f, 0.5f, 0.75f}, {1.0f / 3, 2.0f / 3, 0.1f, 0.9f}};
    // 256 colours that take red up and green down through every byte step, while blue visits the
    // same steps in another order.
    for (int k = 0; k <= 255; ++k)
        colours.push_back({k / 255.0f, (255 - k) / 255.0f, (k * 3 % 256) / 255.0f, 0.5f});
    // The fixed seed repeats the same 200 colours on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> any(0, 1);
    for (int k = 0; k < 200; ++k) colours.push_back({any(rng), any(rng), any(rng), any(rng)});
    colours.push_back({1.5f, -0.5f, 2.0f, 1.0001f});  // out of range: clamped as the platform does
    // 463 colours in all, each over the full base. The assertion stops at the first mismatch and
    // prints the colour that caused it.
    for (const Color& c : colours) {
        auto t = PaintUtils::CombineColorAndTex(128, 128, c, base);
        ASSERT_EQ(t->GetPixels32(), Reference(c, *base))
            << c.r << " " << c.g << " " << c.b << " " << c.a;
        EXPECT_EQ(t->filterMode, engine::FilterMode::Point);
    }
}

TEST_F(PaintUtilsTest, ARedColourOverHalfGreyGivesHalfRedWithTheBaseAlpha) {
    auto base = PaintUtils::GenerateColoredTex(4, 4, {0.5f, 0.5f, 0.5f, 0.25f});
    auto t = PaintUtils::CombineColorAndTex(4, 4, {1, 0, 0, 1}, base);
    const Color p = t->GetPixel(1, 1);
    // 0.5 has no exact byte: 128 / 255 is about 0.502, hence the tolerance. Green and blue are
    // multiplied by zero, so they are compared exactly.
    EXPECT_NEAR(p.r, 0.5f, 1.0f / 255);  // one byte step
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.b, 0);
    EXPECT_NEAR(p.a, 0.25f, 1.0f / 255);
}

TEST_F(PaintUtilsTest, ABaseSmallerThanAskedLeavesTheRestClear) {
    auto base = PaintUtils::GenerateColoredTex(2, 2, {1, 1, 1, 1});
    auto t = PaintUtils::CombineColorAndTex(4, 4, {1, 1, 1, 1}, base);
    // The base is read as a flat list, not placed as a 2 x 2 block: its four pixels fill the whole
    // bottom row of the result, and (3, 3), entry 15, stays clear.
    EXPECT_EQ(t->GetPixel32(3, 0), (engine::Color32{255, 255, 255, 255}));  // pixel 3 of the list
    EXPECT_EQ(t->GetPixel32(3, 3), (engine::Color32{0, 0, 0, 0}));
    EXPECT_TRUE(engine::Log::Contains("CombineColorAndTex: the base texture has fewer"));
    // A null base is accepted and gives a texture that is clear from the first pixel.
    auto none = PaintUtils::CombineColorAndTex(4, 4, {1, 1, 1, 1}, nullptr);
    EXPECT_EQ(none->GetPixel32(0, 0), (engine::Color32{0, 0, 0, 0}));
}

TEST_F(PaintUtilsTest, GenerateColoredTexFillsWithTheColourAndPointFiltering) {
    auto t = PaintUtils::GenerateColoredTex(128, 128, {1, 1, 1, 0});
    ASSERT_EQ(t->Width(), 128);
    ASSERT_EQ(t->Height(), 128);
    EXPECT_EQ(t->filterMode, engine::FilterMode::Point);
    EXPECT_FALSE(t->MipChain());
    // Fully transparent, yet the colour bytes must stay 255; that is different from a cleared
    // pixel, which is all zeros.
    for (const engine::Color32& p : t->GetPixels32())
        ASSERT_EQ(p, (engine::Color32{255, 255, 255, 0}));
}

TEST_F(PaintUtilsTest, OversizedOrNegativeSizesGiveEmptyTextures) {
    EXPECT_EQ(PaintUtils::GenerateColoredTex(-3, 5, {1, 1, 1, 1})->Width(), 0);
    // 2^30 x 2^30 is 2^60 pixels, far past what an int can count, so the size has to be rejected
    // before anything is allocated.
    auto big = PaintUtils::GenerateColoredTex(1 << 30, 1 << 30, {1, 1, 1, 1});
    EXPECT_EQ(big->Width(), 0);
    EXPECT_TRUE(engine::Log::Contains("out of range"));
    // 2^20 x 2^20 is 2^40 pixels, whose low 32 bits are all zero, so a product taken in 32 bits
    // would look like an empty image instead of a huge one.
    EXPECT_EQ(
        PaintUtils::CombineColorAndTex(1 << 20, 1 << 20, {1, 1, 1, 1}, nullptr)->RawData().size(),
        0u);
}

TEST_F(PaintUtilsTest, FlippingMirrorsLeftToRightAndTwiceGivesTheSourceBack) {
    // Covers a single column, odd widths, whose middle column stays put (x = 2 of 5), and even
    // widths, whose columns all move.
    for (int w : {1, 2, 3, 4, 5, 7, 8, 13, 128}) {
        auto source = std::make_shared<Texture>(w, 3);
        auto raw = source->MutableRawData();
        // Neighbouring bytes differ, pixel 0 being {7, 38, 69, 100}, so swapped channels or a
        // shifted pixel would show up.
        for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 31 + 7);
        auto flipped = PaintUtils::FlippTexture(source);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(flipped->GetPixel32(w - 1 - x, y), source->GetPixel32(x, y)) << w;
        auto back = PaintUtils::FlippTexture(flipped);
        EXPECT_EQ(back->GetPixels32(), source->GetPixels32());
        // With one column, mirroring has nothing to move, so the result must equal the source.
        if (w == 1) {
            EXPECT_EQ(flipped->GetPixels32(), source->GetPixels32());
        }
    }
}

TEST_F(PaintUtilsTest, ASpriteFromASheetGivesTheWholeSheet) {
    auto sheet = std::make_shared<Texture>(16, 8);
    // Both marks lie outside the sprite's rectangle, which covers x 4 to 7 and y 2 to 5, so they
    // survive only if the whole sheet is copied.
    sheet->SetPixel32(15, 7, {1, 2, 3, 4});
    sheet->SetPixel32(0, 0, {5, 6, 7, 8});
    auto sprite = engine::Sprite::Create(sheet, {4, 2, 4, 4}, {0.5f, 0.5f});
    auto t = PaintUtils::ConvertSpriteToTexture(sprite);
    EXPECT_EQ(t->Width(), 16);
    EXPECT_EQ(t->Height(), 8);
    EXPECT_EQ(t->GetPixels32(), sheet->GetPixels32());
    // The result is a separate texture, not another pointer to the sheet.
    EXPECT_NE(t.get(), sheet.get());
}

TEST_F(PaintUtilsTest, ReadingAnUnreadableTextureCopiesItAndSaysSo) {
    auto source = PaintUtils::GenerateColoredTex(3, 3, {0.2f, 0.4f, 0.6f, 0.8f});
    // Set after the pixels are filled; the copy must carry the same bytes but be readable itself.
    source->readable = false;
    auto copy = PaintUtils::ReadUnreadableTexture(source);
    EXPECT_TRUE(copy->readable);
    EXPECT_EQ(copy->GetPixels32(), source->GetPixels32());
    EXPECT_TRUE(engine::Log::Contains("READ DONE!"));
}

TEST_F(PaintUtilsTest, RotationHelpersAndRotatedTextures) {
    // Angles are in degrees and turn anticlockwise: (1, 0) turned by 90 becomes (0, 1). The small
    // tolerance absorbs the rounding of pi.
    EXPECT_NEAR(PaintUtils::rot_x(90, 1, 0), 0, 1e-6);
    EXPECT_NEAR(PaintUtils::rot_y(90, 1, 0), 1, 1e-6);
    EXPECT_NEAR(PaintUtils::rot_x(180, 2, 3), -2, 1e-5);
    auto source = std::make_shared<Texture>(4, 4);
    source->SetPixel32(3, 1, {9, 9, 9, 255});
    auto same = PaintUtils::RotateTexture(source, 0);
    EXPECT_EQ(same->GetPixels32(), source->GetPixels32());
    auto half = PaintUtils::RotateTexture(source, 180);
    // Half a turn sends (x, y) to (3 - x, 3 - y), so the mark at (3, 1) lands on (0, 2).
    EXPECT_EQ(half->GetPixel32(0, 2), (engine::Color32{9, 9, 9, 255}));
    auto quarter = PaintUtils::RotateTexture(source, 45);
    // At 45 degrees a corner is farther from the centre than any side is, so its source point
    // falls off the image.
    EXPECT_EQ(quarter->GetPixel32(0, 0),
              (engine::Color32{0, 0, 0, 0}));  // from outside: transparent
}

TEST_F(PaintUtilsTest, MaskHelpersInvertAndThresholdTheAlpha) {
    auto source = std::make_shared<Texture>(2, 1);
    source->SetPixel32(0, 0, {0, 100, 255, 200});
    source->SetPixel32(1, 0, {10, 20, 30, 100});
    auto inverted = PaintUtils::InvertTextureForMask(source);
    // Every channel becomes 255 minus itself, alpha too: 100 gives 155 and 200 gives 55.
    EXPECT_EQ(inverted->GetPixel32(0, 0), (engine::Color32{255, 155, 0, 55}));
    auto mask = PaintUtils::GenerateDrawingMaskBasedOnTexture(source);
    // The mask is cut the other way round: the more opaque pixel, alpha 200, gets 0 and the
    // fainter one, alpha 100, gets 255. The threshold lies somewhere between the two.
    EXPECT_EQ(mask->GetPixel32(0, 0).a, 0);
    EXPECT_EQ(mask->GetPixel32(1, 0).a, 255);
}
