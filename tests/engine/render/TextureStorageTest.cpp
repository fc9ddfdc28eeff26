// Texture pixel storage: new textures are clear, copies and assignments own their pixels, and
// the unset-pixels constructor gives a buffer of the right size to be overwritten.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/Texture.h"

using engine::Color32;
using engine::Texture;

namespace {

// Byte i becomes seed + 7 * i, wrapped to 8 bits. As 7 is odd, no value repeats within 256 bytes,
// so shifted or swapped pixels can't pass for the right ones.
void Fill(Texture& t, std::uint8_t seed) {
    auto raw = t.MutableRawData();
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(seed + i * 7);
}

bool AllZero(const Texture& t) {
    for (std::uint8_t b : t.RawData())
        if (b != 0) return false;
    return true;
}

}  // namespace

TEST(TextureStorage, NewAndReinitializedTexturesAreClearAndSizedByTheirSides) {
    Texture t(5, 3, true);
    EXPECT_EQ(t.RawData().size(), 5u * 3 * 4);
    EXPECT_TRUE(AllZero(t));
    EXPECT_TRUE(t.MipChain());
    Fill(t, 9);
    // The old 5 x 3 texture held 60 non-zero bytes and the new size needs only 56. Any byte
    // carried over would show up in AllZero.
    t.Reinitialize(2, 7);
    EXPECT_EQ(t.Width(), 2);
    EXPECT_EQ(t.Height(), 7);
    EXPECT_EQ(t.RawData().size(), 2u * 7 * 4);
    EXPECT_TRUE(AllZero(t));
    // A negative side counts as 0, which leaves no pixels at all.
    Texture none(-4, 6);
    EXPECT_EQ(none.Width(), 0);
    EXPECT_TRUE(none.RawData().empty());
}

TEST(TextureStorage, TheUnsetPixelsConstructorGivesAWritableBufferOfTheRightSize) {
    Texture t(6, 4, false, Texture::Uninitialized{});
    EXPECT_EQ(t.Width(), 6);
    EXPECT_EQ(t.Height(), 4);
    EXPECT_FALSE(t.MipChain());
    ASSERT_EQ(t.RawData().size(), 6u * 4 * 4);
    Fill(t, 3);
    // Pixel (1, 0) starts at byte 4, so its red is 3 + 4 * 7 = 31, and each further channel adds
    // 7.
    EXPECT_EQ(t.GetPixel32(1, 0), (Color32{3 + 28, 3 + 35, 3 + 42, 3 + 49}));
    Texture empty(0, 9, false, Texture::Uninitialized{});
    EXPECT_TRUE(empty.RawData().empty());
}

// Copying and assigning treat the upload record differently: a copy starts at 0 uploads, while an
// assignment takes over the count 1 and the frame 12. Both must own separate pixels, which is
// tested by writing to one side only.
TEST(TextureStorage, CopiesAndAssignmentsOwnTheirPixels) {
    Texture source(4, 4);
    source.name = "source";
    source.filterMode = engine::FilterMode::Point;
    Fill(source, 1);
    source.Apply();
    source.NoteUploaded(12);

    Texture copy(source);
    EXPECT_EQ(copy.name, "source");
    EXPECT_EQ(copy.filterMode, engine::FilterMode::Point);
    EXPECT_EQ(copy.Revision(), source.Revision());
    EXPECT_EQ(copy.UploadCount(), 0);  // a copy has never been uploaded
    ASSERT_EQ(copy.RawData().size(), source.RawData().size());
    EXPECT_EQ(std::memcmp(copy.RawData().data(), source.RawData().data(), 64), 0);
    copy.SetPixel32(0, 0, {200, 201, 202, 203});
    EXPECT_NE(source.GetPixel32(0, 0), copy.GetPixel32(0, 0));

    // Assignment takes the other's size, pixels and bookkeeping, whatever its own size was.
    Texture other(9, 2);
    other = source;
    EXPECT_EQ(other.Width(), 4);
    EXPECT_EQ(other.Height(), 4);
    EXPECT_EQ(other.name, "source");
    EXPECT_EQ(other.UploadCount(), 1);
    EXPECT_EQ(other.LastUploadFrame(), 12);
    ASSERT_EQ(other.RawData().size(), 64u);
    EXPECT_EQ(std::memcmp(other.RawData().data(), source.RawData().data(), 64), 0);
    other.SetPixel32(3, 3, {1, 1, 1, 1});
    EXPECT_NE(source.GetPixel32(3, 3), other.GetPixel32(3, 3));

    Texture& alias = other;
    // Assigning a texture to itself must keep its pixels. An assignment that gave up its buffer
    // before copying would lose them.
    other = alias;
    EXPECT_EQ(other.GetPixel32(3, 3), (Color32{1, 1, 1, 1}));
}
