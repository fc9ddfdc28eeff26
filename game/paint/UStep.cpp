/*
 * Moves brush settings between a canvas and an undo step, and links stroke positions to the
 * fingers that made them. One copy takes the settings into the step, the other puts them back so
 * that recorded operations can run under the same brush. The two lists have to match: a setting
 * missing from either would keep whatever value the canvas holds at repaint.
 */
#include "game/paint/UStep.h"

#include <cmath>

#include "engine/core/Log.h"
#include "game/paint/Tintora.h"

namespace Tintora {

// Leaves type, drawCoordinates, touchCoordinates and paintRecords as they are, so it can run on a
// step that is already partly filled.
void UStep::SetStepPropertiesFromEngine(const Tintora& canvas) {
    brushMode = canvas.brushMode;
    drawMode = canvas.drawMode;
    brushSize = canvas.brushSize;
    brushTexture = canvas.customBrush;
    patternTexture = canvas.pattenTexture;
    useAdditiveColors = canvas.useAdditiveColors;
    canDrawOnBlack = canvas.canDrawOnBlack;
    paintColor = engine::ToColor(canvas.paintColor);
    useLockArea = canvas.useLockArea;
    useCustomBrushAlpha = canvas.useCustomBrushAlpha;
    connectBrushStrokes = canvas.connectBrushStokes;
    useMaskLayerOnly = canvas.useMaskLayerOnly;
    useTreshold = canvas.useThreshold;
    useMaskImage = canvas.useMaskImage;
    brushAlphaStrength = canvas.brushAlphaStrength;
    vectorBrushType = canvas.vectorBrushType;
    brushWidth = canvas.customBrushWidth;
    brushHeight = canvas.customBrushHeight;
    isLine = canvas.isLinePaint;
    lineEgdeSize = canvas.lineEdgeSize;
    isPatternLine = canvas.isPatternLine;
    paintThreshold = canvas.paintThreshold;
    clearColor = canvas.clearColor;
}

// Overwrites the live brush settings without keeping them. A caller that wants them back must save
// them first, for instance in another UStep.
void UStep::SetPropertiesFromStep(Tintora& canvas) const {
    canvas.brushMode = brushMode;
    canvas.drawMode = drawMode;
    canvas.brushSize = brushSize;
    canvas.customBrush = brushTexture;
    canvas.pattenTexture = patternTexture;
    canvas.useAdditiveColors = useAdditiveColors;
    canvas.canDrawOnBlack = canDrawOnBlack;
    // Bytes went to floats as b / 255; the platform conversion brings every byte back exactly.
    auto sane = [](float v) { return std::isnan(v) ? 0.0f : v; };
    // A NaN channel becomes 0 first, because NaN has no byte value to convert to.
    canvas.paintColor = engine::ToColor32(
        {sane(paintColor.r), sane(paintColor.g), sane(paintColor.b), sane(paintColor.a)});
    canvas.useLockArea = useLockArea;
    canvas.useCustomBrushAlpha = useCustomBrushAlpha;
    canvas.connectBrushStokes = connectBrushStrokes;
    canvas.useMaskLayerOnly = useMaskLayerOnly;
    canvas.useThreshold = useTreshold;
    canvas.useMaskImage = useMaskImage;
    canvas.brushAlphaStrength = brushAlphaStrength;
    canvas.vectorBrushType = vectorBrushType;
    canvas.customBrushWidth = brushWidth;
    canvas.customBrushHeight = brushHeight;
    canvas.isLinePaint = isLine;
    canvas.lineEdgeSize = lineEgdeSize;
    canvas.isPatternLine = isPatternLine;
    canvas.paintThreshold = paintThreshold;
    canvas.clearColor = clearColor;
}

// Append the position to drawCoordinates before calling this, since the last entry is the one
// linked. With five positions stored the finger gets index 4; with none it would get -1.
void UStep::AddTouchCoordinate(int fId) {
    engine::Log::Info("ADD TOUCH COORDINATE");
    const int index = static_cast<int>(drawCoordinates.size()) - 1;
    for (TouchCoordinates& t : touchCoordinates) {
        if (t.fingerId == fId) {
            engine::Log::Info("ADD TOUCH COORDINATE EXISTING");
            t.coordinatesIndex.push_back(index);
            return;
        }
    }
    engine::Log::Info(touchCoordinates.empty() ? "ADD TOUCH COORDINATE FIRST TIME"
                                               : "ADD TOUCH NEW");
    // Reached only when the finger has no entry yet, so repeated calls keep one entry per finger
    // id.
    touchCoordinates.push_back({fId, {index}});
}

}  // namespace Tintora
