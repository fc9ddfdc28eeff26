/*
 * Turns pointer input into paint in a CPU pixel buffer and copies that buffer to the texture shown
 * on the canvas. The setters load the brush state shared by the rest: size, colour, mode, lock
 * flags, pattern and bitmap bytes. Each frame Update runs one input path, which casts a ray at the
 * canvas, turns the hit into a pixel and describes the stroke piece as a PaintRecord. Do adds the
 * record to the open undo step, if there is one, and Perform hands it to the drawing tools.
 * InitializeEverything has to run before painting, since it settles the canvas size and allocates
 * the buffers that depend on it.
 */
#include "game/paint/Tintora.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RawImage.h"
#include "game/paint/PaintUndoManager.h"
#include "game/paint/tools/BitmapBrushesTools.h"
#include "game/paint/tools/CanvasView.h"
#include "game/paint/tools/FloodFillTools.h"
#include "game/paint/tools/VectorBrushesTools.h"

namespace Tintora {

using engine::Color;
using engine::Color32;
using engine::Log;
using engine::Texture;
using engine::TexturePtr;
using engine::Vec2;
using Tools::BitmapBrushesTools;
using Tools::FloodFillTools;
using Tools::TruncToInt;
using Tools::VectorBrushesTools;

namespace {

// A NaN channel becomes 0 before the conversion, because casting NaN to an integer is undefined in
// C++: {NaN, 1, 0, 1} goes on as {0, 1, 0, 1}.
Color32 ToBytes(Color c) {
    auto sane = [](float v) { return std::isnan(v) ? 0.0f : v; };
    return engine::ToColor32({sane(c.r), sane(c.g), sane(c.b), sane(c.a)});
}

// Gives the number behind the mode, so that a value no switch case handles can still be identified
// in the log.
std::string ModeValue(DrawMode mode) {
    return std::to_string(static_cast<std::int32_t>(mode));
}

// Searching backwards from position 0 can only match at index 0, so "CanvasDefault 2" starts with
// "CanvasDefault" while "MyCanvasDefault" does not, and the rest of the string is not scanned.
bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

}  // namespace

// --- Setters
// ---------------------------------------------------------------------------------------

bool Tintora::SetVectorBrush(VectorBrush type, int sizeX, int sizeY, Color brushColor,
                             const TexturePtr& pattern, bool isAditiveBrush,
                             bool brushCanDrawOnBlack, bool usesLockMasks, bool useBrushAlpha) {
    vectorBrushType = type;
    // The pattern decides the mode: with one, brushColor is ignored and paintColor keeps its
    // earlier value; without one, the pattern bytes already loaded stay in memory but the mode no
    // longer selects them.
    if (pattern) {
        drawMode = DrawMode::Pattern;
        brushMode = BrushProperties::Pattern;
        ReadCurrentCustomPattern(pattern);
    } else {
        drawMode = DrawMode::Default;
        brushMode = BrushProperties::Default;
        paintColor = ToBytes(brushColor);
    }
    useAdditiveColors = isAditiveBrush;
    canDrawOnBlack = brushCanDrawOnBlack;
    useCustomBrushAlpha = useBrushAlpha;
    useLockArea = usesLockMasks;
    // These size fields are shared with the bitmap brush and the line brush, so whichever setter
    // ran last owns them. ReadCurrentCustomBrush puts a bitmap's own size back when SetBitmapBrush
    // is called with a texture.
    brushSize = sizeX;
    customBrushWidth = sizeY;
    customBrushHeight = sizeX;
    isLinePaint = false;
    return true;
}

// Loads the bitmap and its flags but leaves drawMode alone, so CustomBrush or Stamp has to be
// selected separately for the bitmap to be stamped.
bool Tintora::SetBitmapBrush(const TexturePtr& brushTexture, BrushProperties brushType,
                             bool isAditiveBrush, bool brushCanDrawOnBlack, Color brushColor,
                             bool usesLockMasks, bool useBrushAlpha,
                             const TexturePtr& brushPattern) {
    customBrush = brushTexture;
    ReadCurrentCustomBrush();
    useAdditiveColors = isAditiveBrush;
    brushMode = brushType;
    canDrawOnBlack = brushCanDrawOnBlack;
    paintColor = ToBytes(brushColor);
    // One argument drives three flags. With usesLockMasks true, LockOp finds both useThreshold and
    // useMaskLayerOnly set and returns LockFillThresholdMask; with false, it returns the plain
    // LockFill.
    useLockArea = usesLockMasks;
    useMaskLayerOnly = usesLockMasks;
    useThreshold = usesLockMasks;
    useCustomBrushAlpha = useBrushAlpha;
    // Without a pattern the bytes of the previous one are kept, not cleared.
    if (brushPattern) ReadCurrentCustomPattern(brushPattern);
    isLinePaint = false;
    return true;
}

// Does not fix which fill runs: FillOp reads useSmartFloodFill, useThreshold and useMaskLayerOnly
// at the moment of painting, and this setter leaves all three as they are.
bool Tintora::SetFloodFIllBrush(Color floodColor, bool usesLockMasks) {
    drawMode = DrawMode::FloodFill;
    isLinePaint = false;
    paintColor = ToBytes(floodColor);
    useLockArea = usesLockMasks;
    return true;
}

// Line painting is a flag beside drawMode, not a mode of its own, so drawMode keeps its value
// here. The other brush setters clear isLinePaint to leave line painting again.
void Tintora::SetLineBrush(int sizeOfBrush, int edgeSize, Color color,
                           const TexturePtr& lineCorePattern, const TexturePtr& lineEdgePattern) {
    brushSize = sizeOfBrush;
    isLinePaint = true;
    paintColor = ToBytes(color);
    lineEdgeSize = edgeSize;
    useAdditiveColors = false;
    useLockArea = false;
    useMaskImage = false;
    if (lineCorePattern) {
        isPatternLine = true;
        ReadCurrentCustomPattern(lineCorePattern);
    } else {
        isPatternLine = false;
    }
    if (lineEdgeSize > 0 && !lineEdgePattern) {
        Log::Error("Line edge set, but no pattern for line edge assigned!");
    } else if (lineEdgePattern) {
        // The edge is drawn from customBrushBytes, so the edge pattern takes over the bitmap brush
        // slot. Going back to a bitmap brush afterwards needs a new SetBitmapBrush call.
        customBrush = lineEdgePattern;
        ReadCurrentCustomBrush();
    }
    // Has to follow ReadCurrentCustomBrush, which sets these fields to the texture's size: with a
    // 64 x 64 edge pattern and sizeOfBrush 10 they must end as 10, not 64.
    customBrushWidth = sizeOfBrush;
    customBrushHeight = sizeOfBrush;
}

// --- Images
// ------------------------------------------------------------------------------------------

engine::Material* Tintora::FindMaterial() const {
    // Gives null both when the object has no renderer and when the renderer has no material, so
    // callers test one pointer. The renderer keeps ownership.
    auto* renderer = GetComponent<engine::MeshRenderer>();
    return renderer ? renderer->material.get() : nullptr;
}

// Copies the given picture into a new texture, so painting does not alter the caller's one. The
// mask, lock and clearing buffers are not resized here; they keep the size they had. A null
// texture leaves everything as it was and still returns true.
bool Tintora::SetDrawingTexture(const TexturePtr& texture) {
    if (!texture) {
        Log::Warning("TTR: SetDrawingTexture without a texture; the canvas keeps its image");
        return true;
    }
    texWidth = texture->Width();
    texHeight = texture->Height();
    tex = std::make_shared<Texture>(texWidth, texHeight, false);
    tex->name = texture->name;
    const auto raw = texture->RawData();
    pixels.assign(raw.begin(), raw.end());
    tex->LoadRawTextureData(pixels);
    tex->Apply();
    if (engine::Material* material = FindMaterial()) material->SetTexture(targetTexture, tex);
    // tex is a new object at this point, and the raw image goes on showing the previous one until
    // it is given the new pointer.
    if (createCanvasMesh) ShowThroughRawImage();
    // Keeps the picture as it is before any stroke. Strokes in this code do not refresh the copy;
    // CopyUndoPixels hands it out.
    if (undoEnabled) undoPixels = pixels;
    return true;
}

// Takes the texture's bytes at their own length, whereas ReadMaskImage fits the mask to the
// canvas's byte count. The texture should therefore have the canvas's width and height.
bool Tintora::SetDrawingMask(const TexturePtr& texture) {
    if (!texture) {
        Log::Warning("TTR: SetDrawingMask without a texture; the mask layer is unchanged");
        return true;
    }
    const auto raw = texture->RawData();
    maskPixels.assign(raw.begin(), raw.end());
    return true;
}

void Tintora::SetMaskTextureMode() {
    useLockArea = true;
    useMaskImage = true;
    // Needs maskTex to be set beforehand. Without it ReadMaskImage logs a warning and the old
    // maskPixels stay in use.
    ReadMaskImage();
    if (engine::Material* material = FindMaterial(); material && maskTex)
        material->SetTexture("_MaskTex", maskTex);
}

void Tintora::ReadCurrentCustomBrush() {
    // InitializeEverything calls this even when no bitmap brush is assigned; the bytes and sizes
    // then stay as they are.
    if (!customBrush) return;
    customBrushWidth = customBrush->Width();
    customBrushHeight = customBrush->Height();
    const auto raw = customBrush->RawData();
    // The bytes are copied, so later changes to the texture have no effect on the brush until it
    // is read again.
    customBrushBytes.assign(raw.begin(), raw.end());
    // Integer division rounds down, so a brush 7 wide has a half width of 3.
    customBrushWidthHalf = customBrushWidth / 2;
}

void Tintora::ReadCurrentCustomPattern(const TexturePtr& patternTexture) {
    if (!patternTexture) return;
    pattenTexture = patternTexture;
    customPatternWidth = patternTexture->Width();
    customPatternHeight = patternTexture->Height();
    const std::size_t w = static_cast<std::size_t>(customPatternWidth);
    const std::size_t h = static_cast<std::size_t>(customPatternHeight);
    patternBrushBytes.resize(w * h * 4);
    // Column by column: the pattern is read down each column, then the next.
    const std::uint8_t* src = patternTexture->RawData().data();
    // Source pixels lie row by row, at y * w + x, and are stored at x * h + y. In a pattern 2 wide
    // and 3 high, pixel (1, 0) moves from entry 1 to entry 3, and pixel (0, 2) from entry 4 to
    // entry 2. Code that reads patternBrushBytes has to index it by column first.
    for (std::size_t x = 0; x < w; ++x)
        for (std::size_t y = 0; y < h; ++y)
            std::memcpy(&patternBrushBytes[(x * h + y) * 4], src + (y * w + x) * 4, 4);
}

void Tintora::ReadMaskImage() {
    if (!maskTex) {
        Log::Warning("TTR: no mask image to read");
        return;
    }
    // Entry p of the mask's pixel list goes to canvas pixel p; a smaller mask leaves zeros.
    maskPixels.assign(static_cast<std::size_t>(std::max(texWidth, 0)) *
                          static_cast<std::size_t>(std::max(texHeight, 0)) * 4,
                      0);
    const auto raw = maskTex->RawData();
    // The smaller size limits the copy, so a larger mask is cut off. Nothing is rescaled: on a
    // canvas 4 wide, pixel (0, 1) of a mask 2 wide is entry 2 and lands on canvas pixel (2, 0).
    std::memcpy(maskPixels.data(), raw.data(), std::min(raw.size(), maskPixels.size()));
}

// Captures the picture that ClearImage later restores. The texture on the material comes first and
// tex is the fallback; with neither, the clearing image stays all zeros at the canvas's size.
void Tintora::ReadClearingImage() {
    // Clamping at 0 matters because a negative side cast to size_t would ask for an enormous
    // buffer.
    const std::size_t bytes = static_cast<std::size_t>(std::max(texWidth, 0)) *
                              static_cast<std::size_t>(std::max(texHeight, 0)) * 4;
    clearPixels.assign(bytes, 0);
    engine::Material* material = FindMaterial();
    TexturePtr source = material ? material->GetTexture(targetTexture) : nullptr;
    if (!source) source = tex;
    if (!source) return;
    // When the source is another texture of the same byte size, tex takes over its picture as
    // well, so that the canvas shows it at once.
    if (tex && tex != source && tex->RawData().size() == source->RawData().size()) {
        tex->LoadRawTextureData(source->RawData());
        tex->Apply();
    }
    // Byte b reads back as b / 255 and returns as b: the clearing image is the source's bytes.
    const auto raw = source->RawData();
    std::memcpy(clearPixels.data(), raw.data(), std::min(raw.size(), clearPixels.size()));
}

// Resets the pixels from either the clearing image or the clear colour, as usingClearingImage
// says, and uploads directly instead of waiting for UpdateTexture. The undo snapshot and the lock
// mask are not touched.
void Tintora::ClearImage() {
    if (usingClearingImage) {
        // The two buffers can differ in size after SetDrawingTexture, so only the part they share
        // is copied.
        const std::size_t n = std::min(clearPixels.size(), pixels.size());
        std::memcpy(pixels.data(), clearPixels.data(), n);
        if (tex && tex->RawData().size() == clearPixels.size()) {
            tex->LoadRawTextureData(clearPixels);
            tex->Apply(false);
        }
        return;
    }
    // Copying the four bytes into a word keeps them in clearColor's memory order on any byte
    // order, where building the word with shifts would not.
    std::uint32_t word;
    std::memcpy(&word, &clearColor, 4);
    Tools::FillPixels(pixels.data(), static_cast<Tools::i64>(pixels.size() / 4), word);
    if (tex && tex->RawData().size() == pixels.size()) {
        tex->LoadRawTextureData(pixels);
        tex->Apply(true);
    }
}

// Restores the clearing image whatever usingClearingImage says at the moment, and puts the flag
// back afterwards. If the image is empty or of the wrong size, the clear colour is used.
void Tintora::ClearImageWithImage() {
    if (clearPixels.empty() || clearPixels.size() != pixels.size()) {
        Log::Warning("TTR: no clearing image of the canvas's size; clearing to the clear colour");
        const bool was = usingClearingImage;
        // ClearImage chooses by this flag. Left on, it would copy the mismatched image over part
        // of the canvas.
        usingClearingImage = false;
        ClearImage();
        usingClearingImage = was;
        return;
    }
    const bool was = usingClearingImage;
    usingClearingImage = true;
    ClearImage();
    usingClearingImage = was;
}

void Tintora::CopyUndoPixels(std::vector<std::uint8_t>& destination) const {
    // The caller gets its own copy and can paint on it without changing the snapshot.
    destination = undoPixels;
}

// Settles the canvas size first, then creates tex, then fills the buffers, because each buffer is
// sized from texWidth and texHeight. The size comes from tex or the mask image, but a texture
// already on the material overrides both.
void Tintora::InitializeEverything() {
    pixelUVs.fill({});
    pixelUVOlds.fill({});
    pixelUV_olders.fill({});

    if (createCanvasMesh) {
        CreateCanvasQuad();
    } else {
        if (!GetComponent<engine::MeshCollider>())
            Log::Error("MeshCollider is missing, won't be able to raycast to canvas object");
        auto* filter = GetComponent<engine::MeshFilter>();
        if (!filter || !filter->mesh)
            Log::Warning("Mesh or MeshFilter is missing, won't be able to see the canvas object");
    }

    engine::Material* material = FindMaterial();
    if (!useMaskImage) {
        // With no texture the size is 0 x 0 for now; a texture held by the material replaces it
        // further down.
        texWidth = tex ? tex->Width() : 0;
        texHeight = tex ? tex->Height() : 0;
    } else if (!maskTex) {
        Log::Warning("maskImage is not assigned. Setting 'useMaskImage' to false");
        useMaskImage = false;
    } else if (material && (StartsWith(material->name, "CanvasWithAlpha") ||
                            StartsWith(material->name, "CanvasDefault"))) {
        Log::Warning(
            "CanvasWithAlpha and CanvasDefault materials do not support using MaskImage (layer). "
            "Disabling 'useMaskImage'");
        Log::Warning(
            "CanvasWithAlpha and CanvasDefault materials do not support using MaskImage (layer). "
            "Disabling 'useMaskLayerOnly'");
        useMaskImage = false;
        useMaskLayerOnly = false;
        // Dropping the mask together with both flags keeps the later ReadMaskImage call and the
        // fill choices away from a layer this material can't show.
        maskTex = nullptr;
    } else {
        texWidth = maskTex->Width();
        texHeight = maskTex->Height();
        if (material) material->SetTexture("_MaskTex", maskTex);
    }

    if (!material || !material->HasProperty(targetTexture))
        Log::Error("Fatal error: Current shader doesn't have a property: '" + targetTexture + "'");

    // Has to be fetched before tex is put on the material, or the lookup would find the new blank
    // texture instead of the picture.
    TexturePtr held = material ? material->GetTexture(targetTexture) : nullptr;
    const auto area = [this] {
        return static_cast<std::size_t>(std::max(texWidth, 0)) *
               static_cast<std::size_t>(std::max(texHeight, 0)) * 4;
    };
    if (!held) {
        tex = std::make_shared<Texture>(texWidth, texHeight, false);
        if (material && material->HasProperty(targetTexture))
            material->SetTexture(targetTexture, tex);
        pixels.assign(area(), 0);
    } else {
        // Makes the ClearImage call below copy the held picture into pixels; with the flag off, it
        // would paint the clear colour over it.
        usingClearingImage = true;
        texWidth = held->Width();
        texHeight = held->Height();
        pixels.assign(area(), 0);
        // Painting goes to a separate texture, so the one the material came with keeps its picture
        // as the source for clearing.
        tex = std::make_shared<Texture>(texWidth, texHeight, false);
        // Must run before the SetTexture call below: it reads the material's current texture,
        // which would otherwise already be the blank tex.
        ReadClearingImage();
        if (material) material->SetTexture(targetTexture, tex);
    }

    ClearImage();
    tex->filterMode = filterMode;
    tex->wrapMode = engine::WrapMode::Clamp;
    // Comes after the size is final, because the mask buffer is allocated for the canvas and not
    // for the mask.
    if (useMaskImage) ReadMaskImage();
    // Taken after ClearImage, so the snapshot holds the starting picture and not the zeros
    // assigned above.
    if (undoEnabled) undoPixels = pixels;
    if (useLockArea) lockMaskPixels.assign(area(), 0);
    ReadCurrentCustomBrush();
    initialized_ = true;
}

// Builds a four-corner quad in the object's local space, with texture coordinates that reach from
// corner to corner, so that a ray hit converts directly to a canvas pixel.
void Tintora::CreateCanvasQuad() {
    auto* filter = GetComponent<engine::MeshFilter>();
    if (!filter) filter = &Owner().AddComponent<engine::MeshFilter>();
    if (!filter->mesh) filter->mesh = std::make_shared<engine::Mesh>();
    engine::Mesh& mesh = *filter->mesh;
    mesh.Clear();

    // Multiplies the scales of the object and its ancestors: a local scale of 2 under a parent of
    // 0.5 gives 1.
    engine::Vec3 s{1, 1, 1};
    for (const engine::SceneObject* o = &Owner(); o; o = o->Parent())
        s = engine::Vec3::Scale(s, o->GetTransform().LocalScale());
    // A zero scale counts as 1, since dividing by it would give infinite or NaN vertices.
    auto safe = [](float v) { return v == 0.0f ? 1.0f : v; };

    std::array<engine::Vec3, 4> corners{};
    if (engine::RectTransform* rect = Owner().GetRectTransform()) {
        engine::Transform& t = GetTransform();
        const engine::Vec3 saved = t.Position();
        // With the object at the origin for a moment, the world corners come out relative to its
        // position. The saved position must be restored, or the canvas would stay moved.
        t.SetPosition({0, 0, 0});
        corners = rect->GetWorldCorners();
        t.SetPosition(saved);
    } else {
        Log::Warning("TTR: createCanvasMesh without a rect transform; building a unit quad");
        corners = {
            engine::Vec3{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
        // The fallback corners are already in local space, so the division below must leave them
        // as they are.
        s = {1, 1, 1};
    }
    // The object's scale is applied again when the mesh is placed in the world, so it is divided
    // out here: a corner at x = 100 under a total scale of 2 is stored as 50.
    for (engine::Vec3& c : corners) c = {c.x / safe(s.x), c.y / safe(s.y), c.z / safe(s.z)};
    mesh.vertices.assign(corners.begin(), corners.end());
    // Follows the order of the corners, as in the fallback quad: lower left, upper left, upper
    // right, lower right. Changing one list without the other would turn or mirror the painting.
    mesh.uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    mesh.triangles = {0, 1, 2, 0, 2, 3};
    mesh.RecalculateNormals();
    mesh.tangents.assign(4, engine::Vec4{1, 0, 0, -1});
    mesh.Touch();
    Owner().AddComponent<engine::MeshCollider>();
}

void Tintora::ShowThroughRawImage() {
    // The canvas mesh is only a ray target here; the picture is a raw image of the UI.
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(false);
    ShowTextureThroughRawImage();
}

void Tintora::ShowTextureThroughRawImage() {
    auto* raw = GetComponent<engine::RawImage>();
    if (!raw) {
        Log::Warning(
            "TTR: createCanvasMesh is set but the object has no raw image to show the canvas");
        return;
    }
    raw->texture = tex;
    raw->SetEnabled(true);
}

// --- Frames
// --------------------------------------------------------------------------------------------

void Tintora::Start() {
    // A second run would replace tex and reset the pixels, so a canvas that was already
    // initialised by a direct call is left alone.
    if (!initialized_) InitializeEverything();
}

// Multitouch comes before line painting because TouchPaint handles isLinePaint itself. The upload
// comes last, so the stamps of one frame share a single texture update.
void Tintora::Update() {
    if (!drawEnabled) return;
    if (multitouchEnabled)
        TouchPaint();
    else if (isLinePaint)
        MousePaint2();
    else
        MousePaint();
    UpdateTexture();
}

void Tintora::UpdateTexture() {
    if (!textureNeedsUpdate) return;
    // Cleared before the size check, so a mismatch is looked at again only after the next paint
    // and not on each idle frame.
    textureNeedsUpdate = false;
    // The copy below writes pixels.size() bytes into the texture, so a smaller texture would be
    // overrun.
    if (!tex || tex->RawData().size() != pixels.size()) {
        if (!reportedBadTexture_)
            Log::Error(
                "TTR: the canvas texture and its pixel buffer differ in size; nothing is shown");
        reportedBadTexture_ = true;
        return;
    }
    Tools::CopyBytes(tex->MutableRawData().data(), pixels.data(), pixels.size());
    tex->Apply(false);
}

// With the alternative ray the aim is the source object's position projected to the screen. If the
// source is gone or there is no main camera, the mouse position is used instead.
Vec2 Tintora::PointerScreenPosition() const {
    const engine::Input& input = engine::Engine::Current().GetInput();
    if (useAlternativeRay) {
        if (engine::SceneObject* source = raySource.Get()) {
            if (engine::Camera* camera = engine::Camera::Main())
                return camera->WorldToScreenPoint(source->GetTransform().Position()).xy();
        }
    }
    return input.MousePosition();
}

// Succeeds only when the reported hit is this canvas; another object counts as a miss. The shared
// hit field is overwritten either way, so it is meaningful for HitPixel only after a true result.
bool Tintora::RaycastFromCamera(Vec2 screenPoint) {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) {
        if (!reportedNoCamera_) Log::Warning("TTR: no main camera; the canvas can't be aimed at");
        reportedNoCamera_ = true;
        return false;
    }
    hit = {};
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(screenPoint), hit,
                                  std::numeric_limits<float>::infinity(), paintLayerMask))
        return false;
    return hit.object == OwnerPtr();
}

bool Tintora::RaycastPointer() {
    return RaycastFromCamera(PointerScreenPosition());
}

// Scales the last hit's texture coordinates to pixels: (0.5, 0.25) on a 1024 x 512 canvas gives
// (512, 128). Fractions are kept. A coordinate of exactly 1 gives the full width or height, one
// past the last pixel index.
Vec2 Tintora::HitPixel() const {
    return {hit.textureCoord.x * static_cast<float>(texWidth),
            hit.textureCoord.y * static_cast<float>(texHeight)};
}

// Line painting is tested first because drawMode still holds the earlier brush's mode then. The 4
// has to match the literal that MousePaint2 passes to StartUndoStep.
int Tintora::UndoTypeForMode() const {
    if (isLinePaint) return 4;
    switch (drawMode) {
        case DrawMode::CustomBrush:
            return 0;
        case DrawMode::FloodFill:
            return 2;
        case DrawMode::Stamp:
            return 3;
        default:
            return 1;
    }
}

// The order of the tests is the rule: smart fill wins if allowed, and the combined mask and
// threshold case must precede the single ones, or it could not be reached.
PaintOp Tintora::FillOp(bool allowSmart) const {
    if (allowSmart && useSmartFloodFill) return PaintOp::SmartFill;
    if (useThreshold && useMaskLayerOnly) return PaintOp::MaskThresholdFill;
    if (useThreshold) return PaintOp::ThresholdFill;
    if (useMaskLayerOnly) return PaintOp::MaskFill;
    return PaintOp::FloodFill;
}

// Uses the same precedence as FillOp, but smart fill has no part in choosing a lock.
PaintOp Tintora::LockOp() const {
    if (useThreshold && useMaskLayerOnly) return PaintOp::LockFillThresholdMask;
    if (useThreshold) return PaintOp::LockFillThreshold;
    if (useMaskLayerOnly) return PaintOp::LockFillMask;
    return PaintOp::LockFill;
}

// With no open step the paint still happens but leaves no record. ImmediateDraw and
// CreateAreaLockMask call Perform directly and so stay out of undo.
void Tintora::Do(const PaintRecord& record) {
    if (drawUndoStep) drawUndoStep->paintRecords.push_back(record);
    Perform(record);
}

PaintRecord Tintora::Record(PaintOp op, Vec2 from, Vec2 to, int size, bool pattern) const {
    PaintRecord r;
    r.op = op;
    r.from = from;
    r.to = to;
    // The size is stored per record because line strokes work with a temporarily enlarged
    // brushSize, which Perform puts back when it runs the record.
    r.brushSize = brushSize;
    r.size = size;
    r.pattern = pattern;
    return r;
}

void Tintora::MousePaint() {
    engine::Input& input = engine::Engine::Current().GetInput();
    // A plain mouse reports 0 touches and a single finger 1. The stages below check this count, so
    // a second finger suspends painting.
    const int touches = input.TouchCount();
    const bool down = input.GetMouseButtonDown(0);

    // 1. Area lock on press.
    if (down && touches <= 1 && useLockArea) {
        if (!RaycastPointer()) return;
        input.SetMultiTouchEnabled(false);
        const Vec2 at = HitPixel();
        // Opened before the lock fill so that the fill is the step's first record and a replay
        // locks the area before it paints.
        if (undoEnabled) StartUndoStep(UndoTypeForMode());
        Do(Record(LockOp(),
                  {static_cast<float>(TruncToInt(at.x)), static_cast<float>(TruncToInt(at.y))}));
    }

    // 2. Painting while held.
    if (input.GetMouseButton(0) && touches < 2) {
        if (!RaycastPointer()) {
            // Remembered so that the first frame back on the canvas starts afresh and doesn't join
            // the exit point to the entry point.
            wentOutside = true;
            return;
        }
        pixelUVOld = pixelUV;
        pixelUV = HitPixel();
        if (wentOutside) {
            // After leaving at (10, 10) and coming back at (500, 10), both points become (500,
            // 10), so stage 4 measures a distance of 0 and draws no line.
            pixelUVOld = pixelUV;
            wentOutside = false;
        }
        // Without an area lock no step exists yet on the first frame. From here on drawUndoStep is
        // set whenever undo is enabled, which the unchecked accesses below rely on.
        if (undoEnabled && !drawUndoStep) StartUndoStep(UndoTypeForMode());
        // A repeated stamp on the same spot is skipped unless colours are additive, where holding
        // still is meant to go on adding paint.
        const bool resting = !useAdditiveColors && pixelUV == pixelUVOld;
        const bool rectangular = vectorBrushType == VectorBrush::Rectangular;
        switch (drawMode) {
            case DrawMode::Default:
                if (resting) break;
                if (brushMode == BrushProperties::Pattern)
                    Do(Record(PaintOp::PatternCircle, pixelUV));
                else if (brushMode == BrushProperties::Default)
                    Do(Record(rectangular ? PaintOp::Rectangle : PaintOp::Circle, pixelUV));
                textureNeedsUpdate = true;
                break;
            case DrawMode::CustomBrush:
                if (resting) break;
                Do(Record(PaintOp::BrushStamp, pixelUV));
                textureNeedsUpdate = true;
                break;
            case DrawMode::FloodFill:
                Do(Record(FillOp(true), pixelUV));
                textureNeedsUpdate = true;
                break;
            case DrawMode::Pattern:
                if (resting) break;
                Do(Record(rectangular ? PaintOp::PatternRectangle : PaintOp::PatternCircle,
                          pixelUV));
                textureNeedsUpdate = true;
                break;
            case DrawMode::Stamp:
                // Spaces the stamps: the pointer must be more than one brush width from the last
                // stamp. With a width of 32, a distance of 32 draws nothing and 33 draws the next
                // one.
                if (Vec2::Distance(pixelUV, pixelUVStamp) <= static_cast<float>(customBrushWidth))
                    break;
                Do(Record(PaintOp::BrushStamp, pixelUV));
                pixelUVStamp = pixelUV;
                // Stamp mode stores a coordinate only when a stamp is made. The other modes store
                // one on each held frame on the canvas, resting frames included.
                if (undoEnabled) drawUndoStep->drawCoordinates.push_back(pixelUV);
                textureNeedsUpdate = true;
                break;
            default:
                Log::Warning("TTR: Unknown drawing mode:" + ModeValue(drawMode));
                break;
        }
        if (undoEnabled && drawMode != DrawMode::Stamp)
            drawUndoStep->drawCoordinates.push_back(pixelUV);
    }

    // 3. A new stroke never joins the previous one.
    if (down && touches <= 1) {
        if (!RaycastPointer()) return;
        // On a press, stage 2 has just moved the previous stroke's end into pixelUVOld. Without
        // this, a stroke that ended at (10, 10) and a press at (300, 10) could be joined by a
        // line.
        pixelUVOld = pixelUV;
    }

    // 4. Line connection: only a moving single touch draws the line.
    if (connectBrushStokes && Vec2::Distance(pixelUV, pixelUVOld) > static_cast<float>(brushSize) &&
        touches <= 1) {
        if (touches == 1 && input.GetTouch(0).phase != engine::TouchPhase::Stationary) {
            const PaintOp op = LineOpForMode();
            // FloodFill is LineOpForMode's mark for modes without a line, so it is filtered out
            // here and not performed.
            if (op != PaintOp::FloodFill) Do(Record(op, pixelUVOld, pixelUV));
        }
        // Moves on even when no line was drawn, so the same gap isn't measured again on the next
        // frame.
        pixelUVOld = pixelUV;
        textureNeedsUpdate = true;
    }

    // 5. Stroke end.
    if (input.GetMouseButtonUp(0) && touches <= 1 && drawEnabled && undoEnabled && drawUndoStep)
        CommitUndoStep();
}

PaintOp Tintora::LineOpForMode() const {
    switch (drawMode) {
        case DrawMode::Default:
            return vectorBrushType == VectorBrush::Rectangular ? PaintOp::RectangleLine
                                                               : PaintOp::CircleLine;
        case DrawMode::Pattern:
            return PaintOp::PatternLine;
        case DrawMode::CustomBrush:
            return PaintOp::BrushLine;
        case DrawMode::Stamp:
            return PaintOp::StampLine;
        default:
            return PaintOp::FloodFill;  // no line
    }
}

// An empty result means that this mode draws nothing. With allowSmart false, a flood fill falls
// back to the threshold, mask or plain variant.
std::optional<PaintOp> Tintora::TouchStampOp(bool allowSmart) const {
    switch (drawMode) {
        case DrawMode::Default:
            if (brushMode == BrushProperties::Pattern) return PaintOp::PatternCircle;
            if (brushMode == BrushProperties::Default)
                return vectorBrushType == VectorBrush::Rectangular ? PaintOp::Rectangle
                                                                   : PaintOp::Circle;
            return std::nullopt;
        case DrawMode::Pattern:
            return PaintOp::PatternCircle;
        case DrawMode::CustomBrush:
            return PaintOp::BrushStamp;
        case DrawMode::FloodFill:
            return FillOp(allowSmart);
        default:
            return std::nullopt;
    }
}

// The finger must be in range for the per-finger arrays; TouchPaint filters the ids. In line
// painting the stamp is a segment from the finger's previous point to its current one, as wide as
// twice the brush size.
void Tintora::TouchStamp(int finger, bool allowSmart) {
    const std::size_t f = static_cast<std::size_t>(finger);
    if (isLinePaint) {
        Do(Record(PaintOp::CoreLineBrush, pixelUVOlds[f], pixelUVs[f], 2 * brushSize,
                  isPatternLine));
        return;
    }
    if (auto op = TouchStampOp(allowSmart)) Do(Record(*op, pixelUVs[f]));
}

// Each finger has its own point history, indexed by fingerId, but they all share one undo step and
// one brushSize.
void Tintora::TouchPaint() {
    engine::Input& input = engine::Engine::Current().GetInput();
    const std::vector<engine::Touch>& touches = input.Touches();
    for (const engine::Touch& touch : touches) {
        // The history arrays have a fixed length, so an id outside them would read and write out
        // of bounds.
        if (touch.fingerId < 0 || touch.fingerId >= kMaxFingers) continue;
        const int finger = touch.fingerId;
        const std::size_t f = static_cast<std::size_t>(finger);
        const bool began = touch.phase == engine::TouchPhase::Began;
        const bool moved = touch.phase == engine::TouchPhase::Moved;

        // 1. A touch begins.
        if (began) {
            if (!RaycastFromCamera(touch.position)) {
                wentOutside = true;
                return;
            }
            const Vec2 at = HitPixel();
            // All three points start equal, so the first line segment of a new finger has no
            // length and can't reach back to where that id was last used.
            pixelUVs[f] = pixelUVOlds[f] = pixelUV_olders[f] = at;
            wentOutside = false;
            if (isLinePaint && !touchLineGrown_) {
                // Thick for as long as fingers are down, then back to the saved size.
                brushSizeTmp = brushSize;
                // With a brush of 10 and an edge of 4 this gives 14. The flag stops a second
                // finger from raising it to 18.
                brushSize += lineEdgeSize;
                touchLineGrown_ = true;
            }
            if (undoEnabled && !drawUndoStep) StartUndoStep(UndoTypeForMode());
            if (undoEnabled && isLinePaint) drawUndoStep->touchCoordinates.clear();
            if (useLockArea)
                Do(Record(LockOp(), {static_cast<float>(TruncToInt(at.x)),
                                     static_cast<float>(TruncToInt(at.y))}));
        }

        // 2. Began or moved: one stamp at the new position.
        if (began || moved) {
            if (RaycastFromCamera(touch.position)) {
                pixelUVOlds[f] = pixelUVs[f];
                pixelUVs[f] = HitPixel();
                // Any finger's release commits the shared step, so a finger that is still moving
                // may need a new one here.
                if (undoEnabled && !drawUndoStep) StartUndoStep(UndoTypeForMode());
                TouchStamp(finger, true);
                textureNeedsUpdate = true;
                if (undoEnabled) {
                    drawUndoStep->drawCoordinates.push_back(pixelUVs[f]);
                    if (isLinePaint) drawUndoStep->AddTouchCoordinate(finger);
                }
                pixelUV_olders[f] = pixelUVOlds[f];
            }
        }

        // 3. A new touch starts from where it is.
        if (began) {
            pixelUVOlds[f] = pixelUVs[f];
            pixelUV_olders[f] = pixelUVs[f];
        }

        // 4. A fast finger gets the stamp again (no connecting lines on this path).
        if (Vec2::Distance(pixelUVs[f], pixelUVOlds[f]) > static_cast<float>(brushSize)) {
            TouchStamp(finger, false);
            // Closing the gap keeps the next frame from stamping again if the finger stays still.
            pixelUVOlds[f] = pixelUVs[f];
        }

        // 5. The touch ends.
        if ((touch.phase == engine::TouchPhase::Ended ||
             touch.phase == engine::TouchPhase::Canceled) &&
            undoEnabled && drawUndoStep)
            CommitUndoStep();
    }
    // Catches what the loop left open, such as a step whose Ended phase was not seen, and restores
    // the size once no finger is down.
    if (input.TouchCount() == 0) {
        if (drawUndoStep) CommitUndoStep();
        if (touchLineGrown_) {
            brushSize = brushSizeTmp;
            touchLineGrown_ = false;
        }
    }
}

void Tintora::LineEdgeDot(Vec2 at) {
    // The caller has already enlarged brushSize. For SetLineBrush with size 10 and edge 4,
    // brushSize is 14 here, so the pattern dot gets size 18 while the plain circle uses 14.
    if (isPatternLine)
        Do(Record(PaintOp::EdgePatternDot, at, {}, lineEdgeSize + brushSize));
    else
        Do(Record(PaintOp::Circle, at));
}

void Tintora::LineCoreDot(Vec2 at) {
    Do(Record(isPatternLine ? PaintOp::PatternCircle : PaintOp::Circle, at));
}

// Draws a line from segments between sampled points and keeps the last two points, because each
// new edge has to be covered again at the joint. Press, hold and release are separate blocks and
// can run in the same frame.
void Tintora::MousePaint2() {
    engine::Input& input = engine::Engine::Current().GetInput();
    const int touches = input.TouchCount();

    // Press.
    if (input.GetMouseButtonDown(0) && touches < 2 && RaycastPointer()) {
        const Vec2 at = HitPixel();
        if (wentOutside) {
            pixelUV_older = pixelUVOld = at;
            wentOutside = false;
        } else {
            pixelUV_older = pixelUVOld = pixelUV;
        }
        pixelUV = at;
        // If the last release was missed, the brush is still enlarged, and adding the edge again
        // would make it grow with each stroke.
        if (!lineGrown_) {
            brushSize += lineEdgeSize;
            lineGrown_ = true;
        }
        if (undoEnabled) StartUndoStep(4);
        Log::Info("LINE ON MOUSE DOWN");
        // The edge goes first so that the core covers its middle; the other way round the edge
        // would hide the core.
        if (lineEdgeSize > 0) LineEdgeDot(pixelUV);
        LineCoreDot(pixelUV);
        textureNeedsUpdate = true;
        // All points now coincide, so the first segment of the hold starts from the press.
        pixelUV_older = pixelUVOld = pixelUV;
    }

    // Held.
    if (input.GetMouseButton(0) && touches < 2) {
        if (!RaycastPointer()) {
            wentOutside = true;
        } else {
            pixelUV = HitPixel();
            // Points closer than the brush size are skipped and pixelUVOld stays put, so slow
            // movement adds up until it is far enough for a segment.
            if (Vec2::Distance(pixelUV, pixelUVOld) >= static_cast<float>(brushSize) &&
                touches <= 1) {
                Log::Info("LINE ON MOUSE HOLD");
                if (lineEdgeSize > 0) {
                    // With size 10 and edge 4, brushSize is 14 during the stroke, so the edge is 2
                    // * (14 + 4) = 36 wide and the core 2 * 14 = 28.
                    const int edgeWidth = 2 * (brushSize + lineEdgeSize);
                    LineEdgeDot(pixelUV);
                    Do(Record(PaintOp::EdgeLineBrush, pixelUVOld, pixelUV, edgeWidth, true));
                    // The new edge overlaps the end of the previous segment's core. The previous
                    // edge and then its core are drawn again, so that the new core below joins it
                    // without a seam.
                    Do(Record(PaintOp::EdgeLineBrush, pixelUV_older, pixelUVOld, edgeWidth, true));
                    Do(Record(PaintOp::CoreLineBrush, pixelUV_older, pixelUVOld, 2 * brushSize,
                              isPatternLine));
                    LineCoreDot(pixelUV_older);
                }
                Do(Record(PaintOp::CoreLineBrush, pixelUVOld, pixelUV, 2 * brushSize,
                          isPatternLine));
                LineCoreDot(pixelUV);
                pixelUV_older = pixelUVOld;
                pixelUVOld = pixelUV;
                textureNeedsUpdate = true;
                if (undoEnabled) {
                    // A stroke pressed outside the canvas has had no press block to open its step.
                    if (!drawUndoStep) StartUndoStep(4);
                    drawUndoStep->drawCoordinates.push_back(pixelUV);
                }
            }
        }
    }

    // Release.
    if (input.GetMouseButtonUp(0) && touches <= 1 && drawEnabled) {
        if (RaycastPointer()) {
            pixelUV_older = pixelUVOld = pixelUV;
            pixelUV = HitPixel();
            if (!wentOutside) {
                Log::Info("LINE ON MOUSE UP");
                if (lineEdgeSize > 0) LineEdgeDot(pixelUV);
                LineCoreDot(pixelUV);
                textureNeedsUpdate = true;
                if (undoEnabled) {
                    if (!drawUndoStep) StartUndoStep(4);
                    drawUndoStep->drawCoordinates.push_back(pixelUV);
                    CommitUndoStep();
                }
            } else {
                pixelUV_older = pixelUVOld = pixelUV;
            }
        }
        // Back to the brush's own size, on or off the canvas, once per enlarged stroke.
        if (lineGrown_) {
            // Relies on lineEdgeSize being the same as at the press: 14 - 4 gives back 10.
            brushSize -= lineEdgeSize;
            lineGrown_ = false;
        }
    }
}

// --- Outside the pointer paths -----------------------------------------------------------------

void Tintora::ImmediateDraw(engine::SceneObject* source) {
    if (!source) {
        Log::Warning("TTR: ImmediateDraw without a ray source");
        return;
    }
    // The ray runs along the world's +z axis from the source, not from the camera, so the canvas
    // has to lie in that direction.
    const engine::Ray ray{source->GetTransform().Position(), {0, 0, 1}};
    hit = {};
    if (!engine::Physics::Raycast(ray, hit, std::numeric_limits<float>::infinity(),
                                  paintLayerMask)) {
        Log::Info("WENT OUTSIDE COLLIDER");
        return;
    }
    if (hit.object != OwnerPtr()) {
        Log::Info("HIT SOME OTHER COLLIDER");
        return;
    }
    const Vec2 at = HitPixel();
    switch (drawMode) {
        case DrawMode::CustomBrush:
            Perform(Record(PaintOp::BrushStamp, at));
            break;
        case DrawMode::FloodFill:
            Perform(Record(FillOp(true), at));
            break;
        case DrawMode::Default:
            if (brushMode == BrushProperties::Pattern)
                Perform(Record(PaintOp::PatternCircle, at));
            else if (brushMode == BrushProperties::Default)
                Perform(Record(PaintOp::Circle, at));
            break;
        case DrawMode::Pattern:
            Perform(Record(PaintOp::PatternCircle, at));
            break;
        default:
            Log::Warning("TTR: Unknown drawing mode:" + ModeValue(drawMode));
            break;
    }
    textureNeedsUpdate = true;
    // Uploads at once, so the result shows even when drawEnabled keeps Update from doing anything.
    UpdateTexture();
}

bool Tintora::IsRaycastInsideMask(engine::Vec3 screenPosition) {
    if (!RaycastFromCamera(screenPosition.xy())) return false;
    // Gives the byte index of the pixel under the pointer: (0.5, 0.25) on a 100 x 40 canvas is
    // pixel (50, 10), so (50 + 100 * 10) * 4 = 4200. The 64-bit type keeps large canvases from
    // overflowing.
    const Tools::i64 p =
        (static_cast<Tools::i64>(hit.textureCoord.x * static_cast<float>(texWidth)) +
         static_cast<Tools::i64>(texWidth) *
             static_cast<Tools::i64>(hit.textureCoord.y * static_cast<float>(texHeight))) *
        4;
    // Texture coordinate y = 1 on that canvas gives row 40 and index 16000, which equals the
    // buffer size and is refused.
    if (p < 0 || p >= static_cast<Tools::i64>(pixels.size())) return false;
    // The lock buffer may be empty or smaller than the pixels when no lock has been set up; that
    // counts as outside.
    if (p >= static_cast<Tools::i64>(lockMaskPixels.size())) return false;
    return lockMaskPixels[static_cast<std::size_t>(p)] == 1;
}

void Tintora::CreateAreaLockMask(int x, int y) {
    Perform(Record(LockOp(), {static_cast<float>(x), static_cast<float>(y)}));
}

// The difference may equal the threshold: with 10, the values 250 and 240 match and 250 and 239 do
// not. Taking the larger value first keeps the result positive.
bool Tintora::CompareThreshold(std::uint8_t a, std::uint8_t b) const {
    const int d = a > b ? a - b : b - a;
    return d <= paintThreshold;
}

// Runs one record. Only the points, sizes and pattern flag come from it; colours, pattern bytes
// and masks are read from the canvas as it stands, so a replay needs those set as they were during
// the stroke. The input paths mark the texture for upload themselves.
void Tintora::Perform(const PaintRecord& record) {
    // Changes the canvas's own brushSize, not a temporary copy, because the tools read it from
    // there. It keeps this value after the call.
    brushSize = record.brushSize;
    const int x = TruncToInt(record.from.x), y = TruncToInt(record.from.y);
    switch (record.op) {
        case PaintOp::Circle:
            VectorBrushesTools::DrawCircle(x, y, *this);
            break;
        case PaintOp::PatternCircle:
            VectorBrushesTools::DrawPatternCircle(x, y, *this);
            break;
        case PaintOp::Rectangle:
            VectorBrushesTools::DrawRectangle(x, y, *this);
            break;
        case PaintOp::PatternRectangle:
            VectorBrushesTools::DrawPatternRectangle(x, y, *this);
            break;
        case PaintOp::CircleLine:
            VectorBrushesTools::DrawLine(record.from, record.to, *this);
            break;
        case PaintOp::PatternLine:
            VectorBrushesTools::DrawLineWithPattern(record.from, record.to, *this);
            break;
        case PaintOp::RectangleLine:
            VectorBrushesTools::DrawLineWithVectorBrush(record.from, record.to, *this);
            break;
        case PaintOp::BrushStamp:
            BitmapBrushesTools::DrawCustomBrush2(x, y, *this);
            break;
        case PaintOp::BrushLine:
            BitmapBrushesTools::DrawLineWithBrush(record.from, record.to, *this);
            break;
        case PaintOp::StampLine:
            BitmapBrushesTools::DrawStampLineWithBrush(record.from, record.to, *this);
            break;
        case PaintOp::EdgePatternDot:
            // Both edge operations use the bitmap brush bytes, where SetLineBrush puts the edge
            // pattern, while the core uses the pattern bytes.
            BitmapBrushesTools::DrawPatternCircle(x, y, customBrushBytes, record.size, *this);
            break;
        case PaintOp::EdgeLineBrush:
            BitmapBrushesTools::DrawLineBrush(record.from, record.to, record.size, true,
                                              customBrushBytes, *this);
            break;
        case PaintOp::CoreLineBrush:
            BitmapBrushesTools::DrawLineBrush(record.from, record.to, record.size, record.pattern,
                                              patternBrushBytes, *this);
            break;
        case PaintOp::FloodFill:
            FloodFillTools::FloodFill(x, y, *this);
            break;
        case PaintOp::SmartFill:
            FloodFillTools::FloodFillAutoMaskWithThreshold(x, y, *this);
            break;
        case PaintOp::ThresholdFill:
            FloodFillTools::FloodFillWithTreshold(x, y, *this);
            break;
        case PaintOp::MaskFill:
            FloodFillTools::FloodFillMaskOnly(x, y, *this);
            break;
        case PaintOp::MaskThresholdFill:
            FloodFillTools::FloodFillMaskOnlyWithThreshold(x, y, *this);
            break;
        case PaintOp::LockFill:
            FloodFillTools::LockAreaFill(x, y, *this);
            break;
        case PaintOp::LockFillMask:
            FloodFillTools::LockAreaFillMaskOnly(x, y, *this);
            break;
        case PaintOp::LockFillThreshold:
            FloodFillTools::LockMaskFillWithThreshold(x, y, *this);
            break;
        case PaintOp::LockFillThresholdMask:
            FloodFillTools::LockAreaFillWithThresholdMaskOnly(x, y, *this);
            break;
    }
}

// --- Undo steps
// -------------------------------------------------------------------------------------

void Tintora::StartUndoStep(int type) {
    // A step still open (its release was never seen) is kept, not lost.
    if (drawUndoStep) CommitUndoStep();
    drawUndoStep.emplace();
    // Taken before the first record of the step, so it holds the settings the stroke starts with.
    // The type is assigned afterwards so that this call can't replace it.
    drawUndoStep->SetStepPropertiesFromEngine(*this);
    drawUndoStep->type = type;
}

void Tintora::CommitUndoStep() {
    if (!drawUndoStep) return;
    if (PaintUndoManager* manager = undoController.Get()) {
        // The step moves to the heap and the manager becomes its owner.
        manager->AddStep(std::make_unique<UStep>(std::move(*drawUndoStep)));
    } else if (!reportedNoUndoController_) {
        Log::Warning(
            "TTR: undo is on but the canvas has no undo controller; its steps are dropped");
        reportedNoUndoController_ = true;
    }
    // Needed even after the move: a moved-from optional still counts as set, so the next check
    // would take the emptied step for an open one.
    drawUndoStep.reset();
}

}  // namespace Tintora
