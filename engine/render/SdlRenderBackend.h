#pragma once
// Drawing a draw list through SDL_RenderGeometry, shared by the window and headless backends.
// Engine textures get an SDL texture each, uploaded only when their revision moved; masked
// batches draw a composition (main × mask alpha) made on the CPU when either input changes.
// Engine textures store their bottom row first and SDL reads row 0 as v = 0, so the pixels go
// up as they are and the engine's texture coordinates are used unchanged: images come out
// upright without flipping rows.
//
// A frame is prepared (uploads done, vertices mapped to pixels, draw commands recorded) and
// then drawn by replaying the commands. The window replays every frame; the headless backend
// replays only when the frame is read (screenshots, tests), since nobody sees it otherwise and
// software drawing is what costs.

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
    // Uploads what changed and records the frame's draw commands for a target of this size.
    void PrepareFrame(const DrawList& list, const FrameView& view, long frame, int width,
                      int height);
    // Clears the renderer's current target and draws the recorded commands.
    void ReplayFrame();
    // Texture format for uploads: RGBA bytes as they are, or ARGB words (what SDL's software
    // blitters are fastest with).
    void UseArgbTextures(bool argb) { argb_ = argb; }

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

    struct Command {
        SDL_Texture* texture;  // null: vertex colours only
        BlendMode blend;
        bool clipped;
        int clip[4];  // x, y, w, h in target pixels
        std::size_t firstIndex;
        std::size_t indexCount;
    };
    void Upload(SDL_Texture* texture, const std::uint8_t* rgba, int width, int height);

    SDL_Renderer* renderer_ = nullptr;
    bool argb_ = false;
    std::vector<Command> commands_;
    std::vector<int> indices_;
    // Software renderer: batches' index ranges after splitting large triangles.
    std::vector<std::pair<std::size_t, std::size_t>> splitBatches_;
    static constexpr float kMaxSoftwareTriangle = 96;  // screen pixels
    static constexpr int kMaxSplitDepth = 12;
    void SplitTriangle(int a, int b, int c, int depth);
    Color32 clear_{0, 0, 0, 255};
    std::unordered_map<const Texture*, GpuTexture> textures_;
    std::unordered_map<std::pair<const Texture*, const Texture*>, GpuTexture, PairHash> composites_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<std::uint8_t> composeBuffer_;
    std::vector<std::uint32_t> swizzleBuffer_;
    int drawCalls_ = 0;
};

}  // namespace engine
