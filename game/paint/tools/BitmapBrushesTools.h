#pragma once
// Image brushes: one stamp of the brush image, lines of stamps, the spaced stamp line, the
// pattern dots and thick bands of line painting. Stateless; writes only the canvas's `pixels`.

#include <cstdint>
#include <span>

#include "engine/core/Math.h"

namespace Tintora {
class Tintora;
}

namespace Tintora::Tools {

class BitmapBrushesTools {
public:
    // One stamp of customBrushBytes centred on (px, py), coloured by the canvas's brushMode.
    static void DrawCustomBrush2(int px, int py, Tintora& canvas);
    // Stamps every brushSize / 2 + 1 points of the walk.
    static void DrawLineWithBrush(engine::Vec2 start, engine::Vec2 end, Tintora& canvas);
    // Stamps spaced by the brush image's width, stopping 0.9 widths short of the end.
    static void DrawStampLineWithBrush(engine::Vec2 start, engine::Vec2 end, Tintora& canvas);
    // A pattern disc of radius `size` read from `patternSource` (laid out like the pattern).
    static void DrawPatternCircle(int x, int y, std::span<const std::uint8_t> patternSource,
                                  int size, Tintora& canvas);
    // A straight band `size` pixels thick, overwriting.
    static void DrawLineBrush(engine::Vec2 start, engine::Vec2 end, int size, bool isPattern,
                              std::span<const std::uint8_t> patternSource, Tintora& canvas);
};

}  // namespace Tintora::Tools
