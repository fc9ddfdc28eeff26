#pragma once
// Shape brushes: filled discs and rectangles in the paint colour or from the pattern, and lines
// that repeat them along a Bresenham walk. Stateless; every operation reads the brush settings
// from the canvas and writes only its `pixels`.

#include "engine/core/Math.h"

namespace Tintora {
class Tintora;
}

namespace Tintora::Tools {

class VectorBrushesTools {
public:
    // A disc of radius brushSize: dx, dy from -r to r - 1 with dx*dx + dy*dy < r*r, visited row
    // by row from dy = -r. A masked pixel stops the stamp; locked-out pixels are skipped.
    static void DrawCircle(int x, int y, Tintora& canvas);
    static void DrawPatternCircle(int x, int y, Tintora& canvas);
    // customBrushWidth x customBrushHeight around (px, py); always overwrites.
    static void DrawRectangle(int px, int py, Tintora& canvas);
    static void DrawPatternRectangle(int px, int py, Tintora& canvas);
    static void DrawLine(engine::Vec2 start, engine::Vec2 end, Tintora& canvas);
    static void DrawLineWithPattern(engine::Vec2 start, engine::Vec2 end, Tintora& canvas);
    static void DrawLineWithVectorBrush(engine::Vec2 start, engine::Vec2 end, Tintora& canvas);
    // The same stroke painted as the union of its rectangles, row by row; lines with very many
    // stamps (a huge rectangle on a long line) take this way.
    static void DrawLineWithVectorBrushAsUnion(engine::Vec2 start, engine::Vec2 end,
                                               Tintora& canvas);
};

}  // namespace Tintora::Tools
