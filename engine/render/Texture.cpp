/*
 * Keeps the image as one packed buffer of four bytes a pixel and converts to and from colour types
 * on access. The setters change bytes without touching the revision, so a caller writes its pixels
 * first and then calls Apply once; Reinitialize raises the revision itself. The buffer always
 * holds size_ bytes, which the bulk copies rely on.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

Texture::Texture(int width, int height, bool mipChain)
    : Texture(width, height, mipChain, Uninitialized{}) {
    if (size_ > 0) std::memset(bytes_.get(), 0, size_);
}

// Negative sizes become 0. Members initialise in declaration order, so bytes_ can use the clamped
// width_ and height_ but not size_, which comes after it. Widening before multiplying keeps large
// sizes from overflowing int: 30000x30000 needs 3.6 billion bytes.
Texture::Texture(int width, int height, bool mipChain, Uninitialized)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      mipChain_(mipChain),
      bytes_(std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(width_) *
                                                            height_ * 4)),
      size_(static_cast<std::size_t>(width_) * height_ * 4) {}

// The upload counters aren't listed, so they keep their defaults, while the revision is carried
// over.
Texture::Texture(const Texture& other)
    : std::enable_shared_from_this<Texture>(),
      name(other.name),
      filterMode(other.filterMode),
      wrapMode(other.wrapMode),
      readable(other.readable),
      width_(other.width_),
      height_(other.height_),
      mipChain_(other.mipChain_),
      bytes_(std::make_unique_for_overwrite<std::uint8_t[]>(other.size_)),
      size_(other.size_),
      revision_(other.revision_) {
    if (size_ > 0) std::memcpy(bytes_.get(), other.bytes_.get(), size_);
}

Texture& Texture::operator=(const Texture& other) {
    if (this == &other) return *this;
    // The buffer is kept when the byte counts match, even if the shapes differ: 4x2 and 2x4 both
    // take 32 bytes. Otherwise it is replaced, and spans from RawData or MutableRawData no longer
    // point at valid memory.
    if (size_ != other.size_) {
        bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(other.size_);
        size_ = other.size_;
    }
    if (size_ > 0) std::memcpy(bytes_.get(), other.bytes_.get(), size_);
    name = other.name;
    filterMode = other.filterMode;
    wrapMode = other.wrapMode;
    readable = other.readable;
    width_ = other.width_;
    height_ = other.height_;
    mipChain_ = other.mipChain_;
    revision_ = other.revision_;
    uploads_ = other.uploads_;
    lastUploadFrame_ = other.lastUploadFrame_;
    uploadsThisFrame_ = other.uploadsThisFrame_;
    return *this;
}

void Texture::Reinitialize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    size_ = static_cast<std::size_t>(width_) * height_ * 4;
    // The old buffer is freed here even for an unchanged size, so spans taken earlier must not be
    // used afterwards.
    bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size_);
    if (size_ > 0) std::memset(bytes_.get(), 0, size_);
    ++revision_;
}

Color32 Texture::GetPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    // In a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::uint8_t* p = &bytes_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::SetPixel32(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &bytes_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

Color Texture::GetPixel(int x, int y) const {
    return ToColor(GetPixel32(x, y));
}
void Texture::SetPixel(int x, int y, Color c) {
    SetPixel32(x, y, ToColor32(c));
}

std::vector<Color> Texture::GetPixels() const {
    std::vector<Color> out(static_cast<std::size_t>(width_) * height_);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = ToColor({bytes_[i * 4], bytes_[i * 4 + 1], bytes_[i * 4 + 2], bytes_[i * 4 + 3]});
    return out;
}

void Texture::SetPixels(std::span<const Color> pixels) {
    // The count is checked before anything is written, so a wrong one leaves the image as it was.
    if (pixels.size() != static_cast<std::size_t>(width_) * height_) {
        Log::Error("Texture.SetPixels: wrong number of pixels for " + name);
        return;
    }
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Color32 c = ToColor32(pixels[i]);
        bytes_[i * 4] = c.r;
        bytes_[i * 4 + 1] = c.g;
        bytes_[i * 4 + 2] = c.b;
        bytes_[i * 4 + 3] = c.a;
    }
}

std::vector<Color32> Texture::GetPixels32() const {
    std::vector<Color32> out(static_cast<std::size_t>(width_) * height_);
    // Copying whole relies on Color32 being exactly four bytes in r, g, b, a order.
    if (!out.empty()) std::memcpy(out.data(), bytes_.get(), size_);
    return out;
}

void Texture::SetPixels32(std::span<const Color32> pixels) {
    if (pixels.size() != static_cast<std::size_t>(width_) * height_) {
        Log::Error("Texture.SetPixels32: wrong number of pixels for " + name);
        return;
    }
    if (!pixels.empty()) std::memcpy(bytes_.get(), pixels.data(), size_);
}

Color Texture::GetPixelBilinear(float u, float v) const {
    if (width_ == 0 || height_ == 0) return Color::Clear();
    // Pixel centres lie at half steps, hence the 0.5. With a width of 4, u = 0.5 gives fx = 1.5:
    // an even mix of pixels 1 and 2. At u = 0, fx is -0.5, and clamping both x0 and tx to 0 gives
    // pixel 0 alone. wrapMode plays no part.
    const float fx = Clamp01(u) * width_ - 0.5f, fy = Clamp01(v) * height_ - 0.5f;
    const int x0 = std::clamp(static_cast<int>(std::floor(fx)), 0, width_ - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor(fy)), 0, height_ - 1);
    const int x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
    const float tx = Clamp01(fx - x0), ty = Clamp01(fy - y0);
    const Color a = Color::Lerp(GetPixel(x0, y0), GetPixel(x1, y0), tx);
    const Color b = Color::Lerp(GetPixel(x0, y1), GetPixel(x1, y1), tx);
    return Color::Lerp(a, b, ty);
}

void Texture::LoadRawTextureData(std::span<const std::uint8_t> bytes) {
    // The length is compared in bytes, not pixels: a 2x2 texture takes 16.
    if (bytes.size() != size_) {
        Log::Error("LoadRawTextureData: " + std::to_string(bytes.size()) + " bytes for a " +
                   std::to_string(width_) + "x" + std::to_string(height_) + " texture " + name);
        return;
    }
    if (!bytes.empty()) std::memcpy(bytes_.get(), bytes.data(), bytes.size());
}

// The argument has no effect; a changed revision is what tells the backend that its copy is stale.
void Texture::Apply(bool) {
    ++revision_;
}

void Texture::NoteUploaded(long frame) const {
    ++uploads_;
    // Compared before lastUploadFrame_ is overwritten, so a new frame starts from zero: uploads in
    // frames 5, 5 and 6 leave the count at 1, 2 and 1.
    if (lastUploadFrame_ != frame) uploadsThisFrame_ = 0;
    lastUploadFrame_ = frame;
    ++uploadsThisFrame_;
}

}  // namespace engine
