#pragma once
// Art from PNG and SVG files (SVG rasterised by SDL_image at the size asked). Parts of a girl
// are drawn in one shared body frame (1000 x 2600, feet at the bottom, centred on x = 500),
// each SVG's viewBox being the part's bounding box in that frame; giving every part the same
// pivot point in SVG user space (the feet centre) makes all parts line up when drawn at one
// object, at any rasterisation density.
//
//   Resources::Load<Sprite>("art/ui/Star")          // 1 px per SVG unit, pivot centred, 100
//   px/unit LoadSprite(res, "art/girls/Face", SvgSpriteOptions::BodyFrame(2))   // sharp, placed by
//   viewBox LoadTexture(res, "art/patterns/Dots", 128, 128) // rasterised to fit 128 x 128

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {

class Resources;

struct SvgSpriteOptions {
    // Rasterisation density: texture pixels per SVG unit.
    float pixelsPerSvgUnit = 1;
    // Sprite pixels per world unit. World size = SVG size x density / pixelsPerUnit.
    float pixelsPerUnit = Sprite::kDefaultPixelsPerUnit;
    // The pivot as a point in SVG user space (y down); none: the centre of the viewBox.
    std::optional<Vec2> pivot;
    FilterMode filter = FilterMode::Bilinear;

    bool operator==(const SvgSpriteOptions&) const = default;

    // A part in the body frame, pivot on the feet centre (500, 2600). The world size doesn't
    // change with the density: pixels per unit = density x SVG units per world unit.
    static SvgSpriteOptions BodyFrame(float density = 1, float svgUnitsPerWorldUnit = 100);
};

// The SVG's viewBox (or 0 0 width height when it has none); none when the text isn't an SVG
// with a usable size.
std::optional<Rect> ParseSvgViewBox(std::string_view svgText);
std::optional<Rect> ReadSvgViewBox(const std::filesystem::path& file);

// Straight from files, not cached. Null (logged) when the file is missing or unreadable.
// width/height: the SVG is rasterised to fit them (0: 1 pixel per SVG unit); PNGs ignore them.
TexturePtr LoadTextureFile(const std::filesystem::path& file, int width = 0, int height = 0);
// A PNG counts as an SVG whose viewBox is its pixel grid (density ignored).
SpritePtr LoadSpriteFile(const std::filesystem::path& file, const SvgSpriteOptions& options = {});

// Texture and Sprite loaders for ".svg" and ".png" with the default options.
void RegisterArtLoaders(Resources& resources);

// Cached in the resources per (path, options); released by Resources::UnloadUnusedAssets.
SpritePtr LoadSprite(Resources& resources, std::string_view path, const SvgSpriteOptions& options);
TexturePtr LoadTexture(Resources& resources, std::string_view path, int width, int height);

}  // namespace engine
