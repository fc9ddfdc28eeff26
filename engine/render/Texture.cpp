#include "engine/render/Texture.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

Texture::Texture(int width, int height, bool mipChain)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      mipChain_(mipChain),
      bytes_(static_cast<std::size_t>(width_) * height_ * 4, 0) {}

Texture::Texture(const Texture& other)
    : std::enable_shared_from_this<Texture>(),
      name(other.name),
      filterMode(other.filterMode),
      wrapMode(other.wrapMode),
      readable(other.readable),
      width_(other.width_),
      height_(other.height_),
      mipChain_(other.mipChain_),
      bytes_(other.bytes_),
      revision_(other.revision_) {}

void Texture::Reinitialize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    bytes_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    ++revision_;
}

Color32 Texture::GetPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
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
    if (!out.empty()) std::memcpy(out.data(), bytes_.data(), bytes_.size());
    return out;
}

void Texture::SetPixels32(std::span<const Color32> pixels) {
    if (pixels.size() != static_cast<std::size_t>(width_) * height_) {
        Log::Error("Texture.SetPixels32: wrong number of pixels for " + name);
        return;
    }
    if (!pixels.empty()) std::memcpy(bytes_.data(), pixels.data(), bytes_.size());
}

Color Texture::GetPixelBilinear(float u, float v) const {
    if (width_ == 0 || height_ == 0) return Color::Clear();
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
    if (bytes.size() != bytes_.size()) {
        Log::Error("LoadRawTextureData: " + std::to_string(bytes.size()) + " bytes for a " +
                   std::to_string(width_) + "x" + std::to_string(height_) + " texture " + name);
        return;
    }
    if (!bytes.empty()) std::memcpy(bytes_.data(), bytes.data(), bytes.size());
}

void Texture::Apply(bool) {
    ++revision_;
}

void Texture::NoteUploaded(long frame) const {
    ++uploads_;
    if (lastUploadFrame_ != frame) uploadsThisFrame_ = 0;
    lastUploadFrame_ = frame;
    ++uploadsThisFrame_;
}

}  // namespace engine
