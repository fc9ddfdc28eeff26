#pragma once
// Drawing a draw list through SDL_RenderGeometry, shared by the window and headless backends.
// Engine textures get an SDL texture each, uploaded only when their revision moved; masked
// batches draw a composition (main × mask alpha) made on the CPU when either input changes.
// Engine textures store their bottom row first and SDL reads row 0 as v = 0, so the pixels go
// up as they are and the engine's texture coordinates are used unchanged: images come out
// upright without flipping rows.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/RenderBackend.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

struct SdlTextureDeleter {
    void operator()(SDL_Texture* texture) const;
};
using SdlTexturePtr = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;

class SdlRenderBackend : public RenderBackend {
public:
    ~SdlRenderBackend() override;
    bool Ok() const override { return renderer_ != nullptr; }
    bool SavePng(const std::filesystem::path& path) override;
    std::size_t CachedTextureCount() const override {
        return textures_.size() + composites_.size();
    }
    int LastDrawCalls() const override { return drawCalls_; }
    SDL_Renderer* NativeRenderer() const { return renderer_; }

protected:
    SdlRenderBackend() = default;
    // Takes ownership of the renderer.
    void SetRenderer(SDL_Renderer* renderer);
    // Frees every texture, then the renderer. Subclasses call it before their own members go.
    void Shutdown();
    // Clears and draws the list into the renderer's current target of the given size.
    void DrawFrame(const DrawList& list, const FrameView& view, long frame, int width, int height);

private:
    struct GpuTexture {
        std::weak_ptr<const Texture> source;
        std::weak_ptr<const Texture> mask;  // compositions only
        bool transient = false;             // not held by a shared pointer: freed after the frame
        SdlTexturePtr texture;
        int width = 0;
        int height = 0;
        std::uint64_t revision = 0;
        std::uint64_t maskRevision = 0;
        int scaleMode = -1;
    };
    struct PairHash {
        std::size_t operator()(const std::pair<const Texture*, const Texture*>& p) const {
            return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
        }
    };
    SDL_Texture* Resolve(const Texture* texture, const Texture* mask, long frame);
    SDL_Texture* ResolvePlain(const Texture& texture, long frame);
    SDL_Texture* ResolveComposite(const Texture* texture, const Texture& mask, long frame);
    bool EnsureTexture(GpuTexture& entry, int width, int height);
    void ApplyScaleMode(GpuTexture& entry, FilterMode mode);
    void SweepDead();

    SDL_Renderer* renderer_ = nullptr;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    std::unordered_map<std::pair<const Texture*, const Texture*>, GpuTexture, PairHash> composites_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<std::uint8_t> composeBuffer_;
    int drawCalls_ = 0;
};

}  // namespace engine
