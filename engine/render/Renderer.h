#pragma once
// Everything drawn derives from Renderer: each frame the render system gathers the active,
// enabled renderers, orders them by sorting layer, order in layer, then hierarchy, and asks
// each to add its triangles (in world space) to the draw list.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

struct Vertex {
    Vec2 position;  // world units
    Color32 color{255, 255, 255, 255};
    Vec2 uv;  // texture coordinates, v = 0 at the texture's bottom row
};

enum class BlendMode { Alpha = 0, Additive = 1 };

// One batch of triangles sharing a texture, blend and clip.
struct DrawBatch {
    const Texture* texture = nullptr;  // null: untextured (vertex colours only)
    const Texture* mask = nullptr;     // optional: multiplies alpha by the mask's alpha
    BlendMode blend = BlendMode::Alpha;
    bool clipped = false;
    Rect clipWorld;  // world rectangle, when clipped
    std::size_t firstIndex = 0;
    std::size_t indexCount = 0;
};

class DrawList {
public:
    struct State {
        const Texture* texture = nullptr;
        const Texture* mask = nullptr;
        BlendMode blend = BlendMode::Alpha;
        bool clipped = false;
        Rect clipWorld;
    };
    // Indices refer to `vertices` (0-based for this call). A call with an index out of range
    // adds nothing and returns false (one bad index would make the backend drop the batch).
    bool Add(const State& state, std::span<const Vertex> vertices, std::span<const int> indices);
    // Like Add, but hands back the new vertices for the caller to fill in place (no scratch
    // copy); empty when the indices are out of range.
    std::span<Vertex> Append(const State& state, std::size_t vertexCount,
                             std::span<const int> indices);
    // A quad given by four corners (bl, tl, tr, br) and a uv rectangle.
    void AddQuad(const State& state, const Vec2 corners[4], Rect uv, Color32 color);
    void Clear();

    const std::vector<Vertex>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }
    const std::vector<DrawBatch>& Batches() const { return batches_; }

private:
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<DrawBatch> batches_;
};

// Project-wide order of the named sorting layers ("Default" is always there).
class SortingLayers {
public:
    static void Set(std::vector<std::string> namesBackToFront);
    static int Index(const std::string& name);  // unknown names sort as "Default"
    static const std::vector<std::string>& Names();
};

class Renderer : public Behaviour {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    virtual int SortingLayerIndex() const { return SortingLayers::Index(sortingLayerName); }
    virtual int SortingOrder() const { return sortingOrder; }
    virtual void Draw(DrawList& out) = 0;
};

}  // namespace engine
