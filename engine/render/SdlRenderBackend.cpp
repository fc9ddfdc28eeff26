/*
 * Turns a draw list into SDL draw calls and keeps the SDL copies of the textures they need. A
 * subclass hands over its renderer with SetRenderer; then PrepareFrame drops dead textures,
 * converts vertices to pixels, uploads changed textures and records a Command for each batch that
 * can show. ReplayFrame issues those commands and may run later, because they point to cached SDL
 * textures that stay until the next PrepareFrame. Copies are keyed by texture address, or by
 * texture and mask together, and weak pointers tell whether an address still means the same
 * texture.
 */
#include "engine/render/SdlRenderBackend.h"

#include <algorithm>
#include <tuple>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

void SdlTextureDeleter::operator()(SDL_Texture* texture) const {
    if (texture) SDL_DestroyTexture(texture);
}

Color32 FramePixels::AtTopDown(int x, int row) const {
    if (x < 0 || row < 0 || x >= width || row >= height) return {};
    return pixels[static_cast<std::size_t>(row) * width + x];
}

Color32 FramePixels::At(int x, int y) const {
    return AtTopDown(x, height - 1 - y);
}

SdlRenderBackend::~SdlRenderBackend() {
    Shutdown();
}

// Takes ownership: Shutdown destroys the renderer. SDL textures belong to the renderer that made
// them, so the old set goes before the new renderer is stored.
void SdlRenderBackend::SetRenderer(SDL_Renderer* renderer) {
    Shutdown();
    renderer_ = renderer;
}

void SdlRenderBackend::Shutdown() {
    // Textures go first, since SDL_DestroyRenderer frees those still left and their deleters would
    // then run on freed memory. Clearing renderer_ makes a second call harmless, as when a derived
    // destructor has already called this.
    textures_.clear();
    composites_.clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
}

namespace {

SDL_BlendMode ToSdl(BlendMode mode) {
    return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

SDL_ScaleMode ToSdl(FilterMode mode) {
    return mode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
}

// Counts an upload of the texture's pixels once per frame, also when it went up both plain and
// inside a masked composition.
void NoteOnce(const Texture& texture, long frame) {
    if (texture.UploadsInFrame(frame) == 0) texture.NoteUploaded(frame);
}

}  // namespace

bool SdlRenderBackend::EnsureTexture(GpuTexture& entry, int width, int height) {
    if (entry.texture && entry.width == width && entry.height == height) return true;
    entry.texture.reset(SDL_CreateTexture(renderer_,
                                          argb_ ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32,
                                          SDL_TEXTUREACCESS_STATIC, width, height));
    if (!entry.texture) {
        Log::Error("Could not make a " + std::to_string(width) + "x" + std::to_string(height) +
                   " texture: " + SDL_GetError());
        return false;
    }
    entry.width = width;
    entry.height = height;
    // A new texture has no pixels yet, so the recorded revisions start over at 0 for the caller's
    // comparison. -1 matches no SDL scale mode, so ApplyScaleMode sets it anew.
    entry.revision = 0;
    entry.maskRevision = 0;
    entry.scaleMode = -1;
    return true;
}

void SdlRenderBackend::ApplyScaleMode(GpuTexture& entry, FilterMode mode) {
    const int wanted = static_cast<int>(ToSdl(mode));
    if (entry.scaleMode == wanted) return;
    SDL_SetTextureScaleMode(entry.texture.get(), ToSdl(mode));
    entry.scaleMode = wanted;
}

void SdlRenderBackend::Upload(SDL_Texture* texture, const std::uint8_t* rgba, int width,
                              int height) {
    if (!argb_) {
        SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
        return;
    }
    swizzleBuffer_.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < swizzleBuffer_.size(); ++i) {
        const std::uint8_t* p = rgba + i * 4;
        // ARGB8888 is one 32-bit word per pixel: the bytes 1, 2, 3, 4 (r, g, b, a) become
        // 0x04010203.
        swizzleBuffer_[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                            (std::uint32_t{p[1]} << 8) | std::uint32_t{p[2]};
    }
    SDL_UpdateTexture(texture, nullptr, swizzleBuffer_.data(), width * 4);
}

// Returns the up-to-date SDL copy of a texture, uploading only when its revision differs from the
// recorded one. Null for an empty texture or when SDL can't make one.
SDL_Texture* SdlRenderBackend::ResolvePlain(const Texture& texture, long frame) {
    if (texture.Width() <= 0 || texture.Height() <= 0) return nullptr;
    GpuTexture& entry = textures_[&texture];
    // A dead texture whose address came back for a new one: start afresh.
    if (entry.texture && !entry.transient && entry.source.expired()) entry = GpuTexture{};
    if (!entry.texture) {
        // A texture not owned by a shared_ptr yields an expired weak pointer. Its death can't be
        // noticed, so the entry is marked transient and lives only until the next frame's sweep,
        // at the price of an upload in each frame that uses it.
        entry.source = texture.weak_from_this();
        entry.transient = entry.source.expired();
    }
    if (!EnsureTexture(entry, texture.Width(), texture.Height())) return nullptr;
    if (entry.revision != texture.Revision()) {
        Upload(entry.texture.get(), texture.RawData().data(), texture.Width(), texture.Height());
        entry.revision = texture.Revision();
        NoteOnce(texture, frame);
    }
    ApplyScaleMode(entry, texture.filterMode);
    return entry.texture.get();
}

// SDL_RenderGeometry takes one texture, so a mask is multiplied into a copy of the main texture on
// the CPU. The copy has the main texture's size, or the mask's when there is none, and is rebuilt
// when either revision changes.
SDL_Texture* SdlRenderBackend::ResolveComposite(const Texture* texture, const Texture& mask,
                                                long frame) {
    const int width = texture ? texture->Width() : mask.Width();
    const int height = texture ? texture->Height() : mask.Height();
    if (width <= 0 || height <= 0 || mask.Width() <= 0 || mask.Height() <= 0) return nullptr;
    GpuTexture& entry = composites_[{texture, &mask}];
    if (entry.texture && !entry.transient &&
        ((texture && entry.source.expired()) || entry.mask.expired()))
        entry = GpuTexture{};
    if (!entry.texture) {
        if (texture) entry.source = texture->weak_from_this();
        entry.mask = mask.weak_from_this();
        // Without a main texture its weak pointer stays empty and always reads as expired, so it
        // counts only when there is a texture.
        entry.transient = (texture && entry.source.expired()) || entry.mask.expired();
    }
    if (!EnsureTexture(entry, width, height)) return nullptr;
    // The constant 1 differs from the 0 of a new entry, so a lone mask is composed once and then
    // only when the mask changes.
    const std::uint64_t revision = texture ? texture->Revision() : 1;
    if (entry.revision != revision || entry.maskRevision != mask.Revision()) {
        // Main colour with its alpha times the mask's alpha, the mask sampled at the same
        // texture coordinates (nearest).
        composeBuffer_.resize(static_cast<std::size_t>(width) * height * 4);
        const std::uint8_t* src = texture ? texture->RawData().data() : nullptr;
        const std::uint8_t* m = mask.RawData().data();
        const bool sameSize = mask.Width() == width && mask.Height() == height;
        for (int y = 0; y < height; ++y) {
            // Samples at the centre of each row: for a mask of 2 rows under 4, rows 0 to 3 give
            // 2/8, 6/8, 10/8 and 14/8, so mask rows 0, 0, 1, 1.
            const int my =
                sameSize ? y
                         : std::min(mask.Height() - 1, (2 * y + 1) * mask.Height() / (2 * height));
            for (int x = 0; x < width; ++x) {
                const int mx =
                    sameSize ? x
                             : std::min(mask.Width() - 1, (2 * x + 1) * mask.Width() / (2 * width));
                const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
                const std::uint8_t ma =
                    m[(static_cast<std::size_t>(my) * mask.Width() + mx) * 4 + 3];
                std::uint8_t* out = &composeBuffer_[i];
                if (src) {
                    out[0] = src[i];
                    out[1] = src[i + 1];
                    out[2] = src[i + 2];
                    // Adding 127 rounds to nearest: 100 under a mask of 99 gives 10027 / 255 = 39,
                    // where plain division would give 38.
                    out[3] = static_cast<std::uint8_t>((src[i + 3] * ma + 127) / 255);
                } else {
                    out[0] = out[1] = out[2] = 255;
                    out[3] = ma;
                }
            }
        }
        Upload(entry.texture.get(), composeBuffer_.data(), width, height);
        // Must run before the revisions are stored below, since it compares with the old ones to
        // count only what changed.
        if (texture && entry.revision != revision) NoteOnce(*texture, frame);
        if (entry.maskRevision != mask.Revision()) NoteOnce(mask, frame);
        entry.revision = revision;
        entry.maskRevision = mask.Revision();
    }
    ApplyScaleMode(entry, texture ? texture->filterMode : mask.filterMode);
    return entry.texture.get();
}

SDL_Texture* SdlRenderBackend::Resolve(const Texture* texture, const Texture* mask, long frame) {
    if (mask) return ResolveComposite(texture, *mask, frame);
    return texture ? ResolvePlain(*texture, frame) : nullptr;
}

void SdlRenderBackend::SweepDead() {
    std::erase_if(textures_,
                  [](const auto& kv) { return kv.second.transient || kv.second.source.expired(); });
    std::erase_if(composites_, [](const auto& kv) {
        const GpuTexture& e = kv.second;
        return e.transient || e.mask.expired() || (kv.first.first && e.source.expired());
    });
}

void SdlRenderBackend::PrepareFrame(const DrawList& list, const FrameView& view, long frame,
                                    int width, int height) {
    commands_.clear();
    drawCalls_ = 0;
    if (!renderer_) return;
    // Textures that died since the last frame (and last frame's transient ones) go now.
    SweepDead();
    // Set before the camera check, so a frame without a camera still clears to the view's colour.
    clear_ = ToColor32(view.clearColor);
    if (!view.hasCamera || view.worldRect.width <= 0 || view.worldRect.height <= 0) return;

    // World to output pixels; SDL's y runs down.
    const float sx = static_cast<float>(width) / view.worldRect.width;
    const float sy = static_cast<float>(height) / view.worldRect.height;
    const float x0 = view.worldRect.x, y0 = view.worldRect.y;
    const float h = static_cast<float>(height);
    const auto& src = list.Vertices();
    vertices_.resize(src.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
        const Vertex& v = src[i];
        SDL_Vertex& d = vertices_[i];
        // With a 16 x 9 view from (-8, -4.5) on 1920 x 1080 both scales are 120, so world (0, 0)
        // lands at 8 * 120 = 960 and 1080 - 4.5 * 120 = 540.
        d.position = {(v.position.x - x0) * sx, h - (v.position.y - y0) * sy};
        d.color = {v.color.r, v.color.g, v.color.b, v.color.a};
        d.tex_coord = {v.uv.x, v.uv.y};
    }
    const std::vector<int>& listIndices = list.Indices();
    if (argb_) {
        // SDL 2.26's software triangles read outside the texture for some large triangles
        // (seen with a full-screen quad split along its rising diagonal); small triangles
        // are drawn right, so big ones are split first.
        indices_.clear();
        splitBatches_.clear();
        for (const DrawBatch& batch : list.Batches()) {
            const std::size_t first = indices_.size();
            for (std::size_t k = batch.firstIndex; k + 2 < batch.firstIndex + batch.indexCount; k += 3)
                SplitTriangle(listIndices[k], listIndices[k + 1], listIndices[k + 2], kMaxSplitDepth);
            // One entry per batch, empty ones too, so the loop below can look them up by batch
            // position.
            splitBatches_.push_back({first, indices_.size() - first});
        }
    } else {
        indices_.assign(listIndices.begin(), listIndices.end());
    }

    std::size_t batchIndex = 0;
    for (const DrawBatch& batch : list.Batches()) {
        const std::size_t firstIndex = argb_ ? splitBatches_[batchIndex].first : batch.firstIndex;
        const std::size_t indexCount = argb_ ? splitBatches_[batchIndex].second : batch.indexCount;
        ++batchIndex;
        if (indexCount == 0) continue;
        Command c{nullptr, batch.blend, batch.clipped, {0, 0, 0, 0}, firstIndex, indexCount};
        if (batch.texture || batch.mask) {
            c.texture = Resolve(batch.texture, batch.mask, frame);
            // Without its texture the batch is dropped; a null texture would draw it as plain
            // coloured triangles.
            if (!c.texture) continue;
        }
        if (batch.clipped) {
            const Rect& r = batch.clipWorld;
            // Edges are rounded first and the size is their difference, so clips that share an
            // edge meet without gap or overlap. 10.4 to 20.6 becomes 10 to 21, 11 pixels wide. The
            // world's top edge gives the smaller y.
            const int left = static_cast<int>(std::lround((r.xMin() - x0) * sx));
            const int right = static_cast<int>(std::lround((r.xMax() - x0) * sx));
            const int top = static_cast<int>(std::lround(h - (r.yMax() - y0) * sy));
            const int bottom = static_cast<int>(std::lround(h - (r.yMin() - y0) * sy));
            if (right <= left || bottom <= top) continue;  // nothing shows through
            c.clip[0] = left;
            c.clip[1] = top;
            c.clip[2] = right - left;
            c.clip[3] = bottom - top;
        }
        commands_.push_back(c);
    }
    drawCalls_ = static_cast<int>(commands_.size());
}

// Halves a triangle across its longest edge until its bounding box fits kMaxSoftwareTriangle or
// depth runs out, which caps the pieces at 2 to the power of depth. Midpoints are appended to
// vertices_, the pieces to indices_. One cut may not shrink the box: a right triangle with legs of
// 800 still measures 800 after the first and 400 after the second.
void SdlRenderBackend::SplitTriangle(int a, int b, int c, int depth) {
    auto extent = [&](int i, int j, int k) {
        const SDL_FPoint& p = vertices_[static_cast<std::size_t>(i)].position;
        const SDL_FPoint& q = vertices_[static_cast<std::size_t>(j)].position;
        const SDL_FPoint& r = vertices_[static_cast<std::size_t>(k)].position;
        const float w = std::max({p.x, q.x, r.x}) - std::min({p.x, q.x, r.x});
        const float h = std::max({p.y, q.y, r.y}) - std::min({p.y, q.y, r.y});
        return std::max(w, h);
    };
    if (depth <= 0 || extent(a, b, c) <= kMaxSoftwareTriangle) {
        indices_.insert(indices_.end(), {a, b, c});
        return;
    }
    auto length2 = [&](int i, int j) {
        const SDL_FPoint& p = vertices_[static_cast<std::size_t>(i)].position;
        const SDL_FPoint& q = vertices_[static_cast<std::size_t>(j)].position;
        return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
    };
    // Rotate so the longest edge is (a, b); the winding stays the same.
    const float ab = length2(a, b), bc = length2(b, c), ca = length2(c, a);
    if (bc >= ab && bc >= ca) {
        std::tie(a, b, c) = std::make_tuple(b, c, a);
    } else if (ca >= ab && ca >= bc) {
        std::tie(a, b, c) = std::make_tuple(c, a, b);
    }
    // Copies, not references: push_back below may move the array.
    const SDL_Vertex va = vertices_[static_cast<std::size_t>(a)];
    const SDL_Vertex vb = vertices_[static_cast<std::size_t>(b)];
    SDL_Vertex m;
    m.position = {(va.position.x + vb.position.x) * 0.5f, (va.position.y + vb.position.y) * 0.5f};
    m.tex_coord = {(va.tex_coord.x + vb.tex_coord.x) * 0.5f, (va.tex_coord.y + vb.tex_coord.y) * 0.5f};
    m.color = {static_cast<Uint8>((va.color.r + vb.color.r + 1) / 2), static_cast<Uint8>((va.color.g + vb.color.g + 1) / 2),
               static_cast<Uint8>((va.color.b + vb.color.b + 1) / 2), static_cast<Uint8>((va.color.a + vb.color.a + 1) / 2)};
    const int mid = static_cast<int>(vertices_.size());
    vertices_.push_back(m);
    SplitTriangle(a, mid, c, depth - 1);
    SplitTriangle(mid, b, c, depth - 1);
}

void SdlRenderBackend::ReplayFrame() {
    if (!renderer_) return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_RenderClear(renderer_);
    bool clipped = false;
    for (const Command& c : commands_) {
        // SDL takes the blend mode from the texture when there is one and from the renderer
        // otherwise. It is set for each command because one texture can appear with different
        // modes.
        if (c.texture)
            SDL_SetTextureBlendMode(c.texture, ToSdl(c.blend));
        else
            SDL_SetRenderDrawBlendMode(renderer_, ToSdl(c.blend));
        if (c.clipped) {
            const SDL_Rect rect{c.clip[0], c.clip[1], c.clip[2], c.clip[3]};
            SDL_RenderSetClipRect(renderer_, &rect);
            clipped = true;
        } else if (clipped) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            clipped = false;
        }
        // The whole vertex array is passed each time, as the indices count from its start. A
        // failed batch is logged and the rest still draw.
        if (SDL_RenderGeometry(renderer_, c.texture, vertices_.data(),
                               static_cast<int>(vertices_.size()), indices_.data() + c.firstIndex,
                               static_cast<int>(c.indexCount)) != 0)
            Log::Error(std::string("Drawing a batch failed: ") + SDL_GetError());
    }
    if (clipped) SDL_RenderSetClipRect(renderer_, nullptr);
}

bool SdlRenderBackend::SavePng(const std::filesystem::path& path) {
    FramePixels frame;
    if (!ReadPixels(frame)) {
        Log::Error("No frame to save as " + path.string());
        return false;
    }
    // The error code keeps a failure from throwing; if the folder is missing, writing the file
    // fails and is logged below.
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // The surface borrows the frame's pixels, so frame must outlive it. The pitch of width * 4
    // relies on Color32 being four bytes in r, g, b, a order.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(frame.pixels.data(), frame.width, frame.height, 32,
                                           frame.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Error(std::string("Screenshot failed: ") + SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.string().c_str()) == 0;
    if (!ok) Log::Error("Could not write " + path.string() + ": " + IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine
