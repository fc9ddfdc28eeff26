#pragma once
// CPU-side RGBA8 image whose pixel (0, 0) is the bottom-left (row 0 is v = 0). Apply() marks
// it for upload; the backend uploads a texture at most once per frame, and counts uploads so
// tests can see them. Textures live in shared pointers: the backend keeps a weak reference to
// each one it uploaded and frees its GPU copy once the texture is gone.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class WrapMode { Repeat = 0, Clamp = 1 };

class Texture : public std::enable_shared_from_this<Texture> {
public:
    // A new texture is transparent black.
    Texture(int width, int height, bool mipChain = false);
    // Tag for a texture whose pixels are left unset: for a caller that writes every byte at
    // once, where clearing them first would cost about as much again.
    struct Uninitialized {};
    Texture(int width, int height, bool mipChain, Uninitialized);
    // A copy holds its own pixels and has never been uploaded.
    Texture(const Texture& other);
    // Assignment copies everything, the upload bookkeeping included.
    Texture& operator=(const Texture& other);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;
    bool readable = true;
    bool MipChain() const { return mipChain_; }

    // Pixels outside the texture read as clear and are not written.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    Color32 GetPixel32(int x, int y) const;
    void SetPixel32(int x, int y, Color32 c);
    // Row by row from the bottom row.
    std::vector<Color> GetPixels() const;
    void SetPixels(std::span<const Color> pixels);
    std::vector<Color32> GetPixels32() const;
    void SetPixels32(std::span<const Color32> pixels);
    // Bilinear sample at texture coordinates (clamped).
    Color GetPixelBilinear(float u, float v) const;

    // Raw RGBA8 bytes in the same layout; a size mismatch is logged and ignored.
    void LoadRawTextureData(std::span<const std::uint8_t> bytes);
    std::span<const std::uint8_t> RawData() const { return {bytes_.get(), size_}; }
    std::span<std::uint8_t> MutableRawData() { return {bytes_.get(), size_}; }
    // Resizes to new dimensions (contents become transparent black).
    void Reinitialize(int width, int height);

    // Marks the pixels for upload at the next draw.
    void Apply(bool updateMipmaps = true);
    std::uint64_t Revision() const { return revision_; }

    // Bookkeeping for the backend (which sees textures as const).
    void NoteUploaded(long frame) const;
    int UploadCount() const { return uploads_; }
    long LastUploadFrame() const { return lastUploadFrame_; }
    int UploadsInFrame(long frame) const {
        return lastUploadFrame_ == frame ? uploadsThisFrame_ : 0;
    }

private:
    int width_;
    int height_;
    bool mipChain_;
    // Not a vector: a vector always clears what it allocates.
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
    std::uint64_t revision_ = 1;
    mutable int uploads_ = 0;
    mutable long lastUploadFrame_ = -1;
    mutable int uploadsThisFrame_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
