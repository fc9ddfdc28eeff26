#pragma once
// The paint canvas: keeps its own RGBA byte copy of a texture, turns the pointer (or a ray
// source) into a pixel position on it, hands that position to the current brush or fill, and
// uploads the bytes to the shown texture at most once per frame.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"
#include "engine/render/Texture.h"
#include "game/paint/UStep.h"

namespace engine {
class SceneObject;
class Material;
}  // namespace engine

namespace Tintora {

class PaintUndoManager;

enum class DrawMode : std::int32_t {
    Default = 0,
    CustomBrush = 1,
    FloodFill = 2,
    Pattern = 3,
    Stamp = 4
};
enum class BrushProperties : std::int32_t { Clear = 0, Default = 1, Simple = 2, Pattern = 3 };
enum class VectorBrush : std::int32_t { Circle = 0, Rectangular = 1 };

class Tintora : public engine::BehaviourOf<Tintora> {
public:
    static constexpr int kMaxFingers = 20;

    // --- Fields, in the order scenes know them ----------------------------------------------
    bool drawEnabled = false;
    engine::Ref<PaintUndoManager> undoController;
    BrushProperties brushMode = BrushProperties::Default;
    // Every layer unless the scene narrows it (a mask of none would never hit the canvas).
    int paintLayerMask = engine::Physics::kAllLayers;
    bool createCanvasMesh = false;
    bool connectBrushStokes = true;
    engine::Color32 paintColor{255, 0, 0, 255};
    int brushSize = 24;
    bool useAdditiveColors = true;
    float brushAlphaStrength = 0.5f;
    DrawMode drawMode = DrawMode::CustomBrush;
    bool useLockArea = false;
    bool useMaskLayerOnly = false;
    bool useThreshold = false;
    std::uint8_t paintThreshold = 128;
    std::vector<std::uint8_t> lockMaskPixels;
    bool canDrawOnBlack = true;
    std::string targetTexture = "_MainTex";
    engine::FilterMode filterMode = engine::FilterMode::Point;
    engine::Color32 clearColor{255, 255, 255, 255};
    bool useMaskImage = false;
    engine::TexturePtr maskTex;
    engine::TexturePtr customBrush;
    bool useCustomBrushAlpha = true;
    std::vector<std::uint8_t> customBrushBytes;
    int customBrushWidth = 0;
    int customBrushHeight = 0;
    int customBrushWidthHalf = 0;
    std::vector<std::uint8_t> patternBrushBytes;  // column by column
    int customPatternWidth = 0;
    int customPatternHeight = 0;
    std::vector<std::uint8_t> undoPixels;
    bool undoEnabled = false;
    std::optional<UStep> drawUndoStep;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> maskPixels;
    std::vector<std::uint8_t> clearPixels;
    engine::TexturePtr tex;
    int texWidth = 0;
    int texHeight = 0;
    engine::RaycastHit hit;
    bool wentOutside = false;
    bool usingClearingImage = false;
    engine::Vec2 pixelUV;
    engine::Vec2 pixelUVOld;
    std::array<engine::Vec2, kMaxFingers> pixelUVs{};
    std::array<engine::Vec2, kMaxFingers> pixelUVOlds{};
    engine::Vec2 pixelUVStamp{5000, 5000};
    bool textureNeedsUpdate = false;
    engine::TexturePtr pattenTexture;
    engine::Ref<engine::SceneObject> raySource;
    bool useAlternativeRay = false;
    bool multitouchEnabled = false;
    bool isLinePaint = false;
    int lineEdgeSize = 0;
    engine::Vec2 pixelUV_older;
    std::array<engine::Vec2, kMaxFingers> pixelUV_olders{};
    VectorBrush vectorBrushType = VectorBrush::Circle;
    bool isPatternLine = false;
    int brushSizeTmp = 24;
    bool useSmartFloodFill = false;

    // --- Lifecycle -----------------------------------------------------------------------------
    void Start() override;
    void Update() override;

    // --- Brush setters ---------------------------------------------------------------------------
    bool SetVectorBrush(VectorBrush type, int sizeX, int sizeY, engine::Color brushColor,
                        const engine::TexturePtr& pattern, bool isAditiveBrush,
                        bool brushCanDrawOnBlack, bool usesLockMasks, bool useBrushAlpha);
    bool SetBitmapBrush(const engine::TexturePtr& brushTexture, BrushProperties brushType,
                        bool isAditiveBrush, bool brushCanDrawOnBlack, engine::Color brushColor,
                        bool usesLockMasks, bool useBrushAlpha,
                        const engine::TexturePtr& brushPattern);
    bool SetFloodFIllBrush(engine::Color floodColor, bool usesLockMasks);
    void SetLineBrush(int sizeOfBrush, int edgeSize, engine::Color color,
                      const engine::TexturePtr& lineCorePattern,
                      const engine::TexturePtr& lineEdgePattern);

    // --- Images ----------------------------------------------------------------------------------
    bool SetDrawingTexture(const engine::TexturePtr& texture);
    bool SetDrawingMask(const engine::TexturePtr& texture);
    void SetMaskTextureMode();
    void ReadCurrentCustomBrush();
    void ReadCurrentCustomPattern(const engine::TexturePtr& patternTexture);
    void ReadMaskImage();
    void ReadClearingImage();
    void ClearImage();
    void ClearImageWithImage();
    void InitializeEverything();
    void CopyUndoPixels(std::vector<std::uint8_t>& destination) const;

    // --- Drawing from outside the pointer paths
    // ---------------------------------------------------
    void ImmediateDraw(engine::SceneObject* source);
    bool IsRaycastInsideMask(engine::Vec3 screenPosition);
    void CreateAreaLockMask(int x, int y);
    bool CompareThreshold(std::uint8_t a, std::uint8_t b) const;
    // Loads `pixels` into `tex` when something changed since the last upload.
    void UpdateTexture();

    // Runs one recorded paint operation on this canvas (the undo manager repaints with it).
    void Perform(const PaintRecord& record);
    // Hands the step being recorded to the undo controller (strokes end here; an undo or redo
    // in the middle of a stroke commits what was painted so far first).
    void CommitUndoStep();
    bool InitializedOnce() const { return initialized_; }

private:
    engine::Material* FindMaterial() const;
    bool RaycastPointer();
    bool RaycastFromCamera(engine::Vec2 screenPoint);
    engine::Vec2 PointerScreenPosition() const;
    engine::Vec2 HitPixel() const;
    void CreateCanvasQuad();
    void ShowThroughRawImage();
    void ShowTextureThroughRawImage();

    void MousePaint();
    void MousePaint2();
    void TouchPaint();

    // Performs and, while a step is being recorded, records.
    void Do(const PaintRecord& record);
    PaintRecord Record(PaintOp op, engine::Vec2 from, engine::Vec2 to = {}, int size = 0,
                       bool pattern = false) const;
    int UndoTypeForMode() const;
    PaintOp FillOp(bool allowSmart) const;
    PaintOp LockOp() const;
    PaintOp LineOpForMode() const;
    std::optional<PaintOp> TouchStampOp(bool allowSmart) const;
    void TouchStamp(int finger, bool allowSmart);
    void LineEdgeDot(engine::Vec2 at);
    void LineCoreDot(engine::Vec2 at);
    void StartUndoStep(int type);

    bool initialized_ = false;
    bool lineGrown_ = false;       // brushSize holds the line path's stroke enlargement
    bool touchLineGrown_ = false;  // the same for multi-touch line painting
    bool reportedNoUndoController_ = false;
    bool reportedNoCamera_ = false;
    bool reportedBadTexture_ = false;
};

}  // namespace Tintora
