#pragma once
// One undo step: the brush settings in force when a stroke began and the path it took. Next to
// the visited positions the step keeps every paint operation the stroke ran, in order, so a
// repaint makes exactly the same calls (lines joined or not, resting frames skipped) as the
// live stroke did.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace Tintora {

class Tintora;
enum class BrushProperties : std::int32_t;
enum class DrawMode : std::int32_t;
enum class VectorBrush : std::int32_t;

enum class PaintOp : std::uint8_t {
    Circle,
    PatternCircle,
    Rectangle,
    PatternRectangle,
    CircleLine,
    PatternLine,
    RectangleLine,
    BrushStamp,
    BrushLine,
    StampLine,
    EdgePatternDot,  // the bitmap pattern disc from the edge image
    EdgeLineBrush,   // a thick line from the edge image
    CoreLineBrush,   // a thick line from the pattern (or the paint colour)
    FloodFill,
    SmartFill,
    ThresholdFill,
    MaskFill,
    MaskThresholdFill,
    LockFill,
    LockFillMask,
    LockFillThreshold,
    LockFillThresholdMask,
};

struct PaintRecord {
    PaintOp op = PaintOp::Circle;
    engine::Vec2 from;  // the position (or a line's start)
    engine::Vec2 to;    // a line's end
    int brushSize = 0;  // the canvas's brushSize when the operation ran
    int size = 0;       // the explicit size of dots and thick lines
    bool pattern = false;
};

struct TouchCoordinates {
    int fingerId = 0;
    std::vector<int> coordinatesIndex;
};

class UStep {
public:
    int type = 0;  // 0 bitmap brush, 1 vector brush or pattern, 2 flood fill, 3 stamp, 4 line
    BrushProperties brushMode{};
    DrawMode drawMode{};
    int brushSize = 0;
    engine::TexturePtr brushTexture;
    engine::TexturePtr patternTexture;
    bool useAdditiveColors = false;
    bool canDrawOnBlack = false;
    engine::Color paintColor;
    bool useLockArea = false;
    bool useCustomBrushAlpha = false;
    int vectorBrushIndex = 0;
    bool isFloodFill = false;
    bool connectBrushStrokes = false;
    bool useMaskLayerOnly = false;
    bool useTreshold = false;
    bool treshold = false;
    bool useMaskImage = false;
    float brushAlphaStrength = 0;
    std::vector<engine::Vec2> drawCoordinates;
    VectorBrush vectorBrushType{};
    int brushWidth = 0;
    int brushHeight = 0;
    bool isLine = false;
    int lineEgdeSize = 0;
    bool isPatternLine = false;
    std::vector<TouchCoordinates> touchCoordinates;

    // What the stroke ran, in order (see the note at the top), and the two settings the
    // brushes read that the fields above leave out, so a repaint matches the stroke exactly.
    std::vector<PaintRecord> paintRecords;
    std::uint8_t paintThreshold = 128;
    engine::Color32 clearColor{255, 255, 255, 255};

    void SetStepPropertiesFromEngine(const Tintora& canvas);
    // The reverse copy. Brush and pattern bytes are not re-read here (see PaintUndoManager).
    void SetPropertiesFromStep(Tintora& canvas) const;
    void AddTouchCoordinate(int fId);
};

}  // namespace Tintora
