/*
 * Collects a frame's triangles in shared vertex and index buffers, cut into batches of equal
 * state, and keeps the order of the sorting layers. Add and AddQuad both go through Append, the
 * one place that checks indices and grows the list. New triangles are merged only into the last
 * batch, so they stay in the order they were added.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {

bool DrawList::Add(const State& state, std::span<const Vertex> vertices,
                   std::span<const int> indices) {
    const std::span<Vertex> out = Append(state, vertices.size(), indices);
    // Append returns an empty span both for nothing to draw, which counts as success, and for a
    // bad index, which doesn't.
    if (out.empty()) return vertices.empty() || indices.empty();
    std::copy(vertices.begin(), vertices.end(), out.begin());
    return true;
}

std::span<Vertex> DrawList::Append(const State& state, std::size_t vertexCount,
                                   std::span<const int> indices) {
    if (vertexCount == 0 || indices.empty()) return {};
    // Checked before anything grows, so a refused call leaves the list untouched.
    for (int i : indices)
        if (i < 0 || static_cast<std::size_t>(i) >= vertexCount) return {};
    const std::size_t base = vertices_.size();
    vertices_.resize(base + vertexCount);
    const bool extend = !batches_.empty() && batches_.back().texture == state.texture &&
                        batches_.back().mask == state.mask &&
                        batches_.back().blend == state.blend &&
                        batches_.back().clipped == state.clipped &&
                        (!state.clipped || batches_.back().clipWorld == state.clipWorld);
    if (!extend) {
        DrawBatch b;
        b.texture = state.texture;
        b.mask = state.mask;
        b.blend = state.blend;
        b.clipped = state.clipped;
        b.clipWorld = state.clipWorld;
        b.firstIndex = indices_.size();
        batches_.push_back(b);
    }
    // With 4 vertices already in the list, the caller's 0, 1, 2 become 4, 5, 6.
    const int first = static_cast<int>(base);
    for (int i : indices) indices_.push_back(first + i);
    batches_.back().indexCount += indices.size();
    // The span points into vertices_ and is valid only until the next Append or Clear.
    return {vertices_.data() + base, vertexCount};
}

void DrawList::AddQuad(const State& state, const Vec2 corners[4], Rect uv, Color32 color) {
    const Vertex v[4] = {{corners[0], color, {uv.xMin(), uv.yMin()}},
                         {corners[1], color, {uv.xMin(), uv.yMax()}},
                         {corners[2], color, {uv.xMax(), uv.yMax()}},
                         {corners[3], color, {uv.xMax(), uv.yMin()}}};
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    Add(state, v, kIdx);
}

void DrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
}

namespace {
std::vector<std::string>& LayerNames() {
    static std::vector<std::string> names{"Default"};
    return names;
}
}  // namespace

void SortingLayers::Set(std::vector<std::string> namesBackToFront) {
    // Default goes to the back when left out: {"Back", "Front"} becomes Default 0, Back 1, Front
    // 2.
    if (std::find(namesBackToFront.begin(), namesBackToFront.end(), "Default") ==
        namesBackToFront.end())
        namesBackToFront.insert(namesBackToFront.begin(), "Default");
    LayerNames() = std::move(namesBackToFront);
}

int SortingLayers::Index(const std::string& name) {
    const auto& names = LayerNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == "Default") return static_cast<int>(i);
    return 0;
}

const std::vector<std::string>& SortingLayers::Names() {
    return LayerNames();
}

}  // namespace engine
