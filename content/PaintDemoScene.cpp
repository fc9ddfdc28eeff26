/*
 * Builds a colouring page with tool, colour and size buttons and keeps the paint canvas in step
 * with them. A button calls a controller operation by name, which changes one choice and then
 * configures the canvas again from all the choices together. Undo, redo and a new page act on the
 * history and canvas directly. The status line is polled each frame, because painting changes the
 * step counts without passing through the controller.
 */
#include "content/PaintDemoScene.h"

#include <algorithm>

#include "content/ContentKit.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/render/ArtLoader.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/paint/PaintUndoManager.h"
#include "game/paint/PaintUtils.h"
#include "game/paint/Tintora.h"

namespace content {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
using Tintora::BrushProperties;
using Tintora::DrawMode;
using Tintora::VectorBrush;

// Indexed by the Tool enum, so the order must match it. The names label the buttons and also
// appear in the log and the status line. A tool added to the enum without a name here would leave
// a null pointer, which cannot be turned into a string.
const std::array<const char*, PaintDemoController::ToolCount> PaintDemoController::kToolNames = {
    "Pen",  "Square",   "Dots",       "Stripes",   "Glitter", "Brush", "Stickers",
    "Fill", "Fill +/-", "Smart fill", "Mask fill", "Line",    "Eraser"};

namespace {

const Color kNavy{0.12f, 0.16f, 0.3f, 1};
// The index is the colour choice, and the swatches are laid out four to a row from this array.
// SelectColour takes its upper limit from the array's size.
const std::array<Color, 8> kPalette = {Color{0.9f, 0.2f, 0.25f, 1}, {1, 0.55f, 0.1f, 1},
                                       {1, 0.85f, 0.15f, 1},        {0.3f, 0.75f, 0.3f, 1},
                                       {0.15f, 0.7f, 0.75f, 1},     {0.25f, 0.4f, 0.9f, 1},
                                       {0.6f, 0.35f, 0.85f, 1},     {1, 0.5f, 0.7f, 1}};
// Brush dimensions that Apply hands to the canvas. SelectSize clamps by this array while the
// status line indexes kSizeNames, so the two must keep equal lengths. The size buttons are built
// by a loop with its own fixed count of 3.
const std::array<int, 3> kSizes = {5, 12, 24};
const std::array<const char*, 3> kSizeNames = {"S", "M", "L"};
constexpr int kPageSide = 512;

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

}  // namespace

// The strings are what the buttons in BuildPaintDemo ask for, so a renamed operation has to change
// in both places.
void PaintDemoController::DeclareOperations(engine::OperationTable<PaintDemoController>& ops) {
    ops.Add("SelectTool", &PaintDemoController::SelectTool);
    ops.Add("SelectColour", &PaintDemoController::SelectColour);
    ops.Add("SelectSize", &PaintDemoController::SelectSize);
    ops.Add("ToggleLock", &PaintDemoController::ToggleLock);
    ops.Add("ToggleAdditive", &PaintDemoController::ToggleAdditive);
    ops.Add("ToggleMultiTouch", &PaintDemoController::ToggleMultiTouch);
    ops.Add("Undo", &PaintDemoController::Undo);
    ops.Add("Redo", &PaintDemoController::Redo);
    ops.Add("NewPage", &PaintDemoController::NewPage);
}

engine::TexturePtr PaintDemoController::Load(const std::string& path, int side) const {
    engine::TexturePtr t =
        engine::LoadTexture(engine::Engine::Current().Assets(), path, side, side);
    if (!t) {
        // Missing art leaves a plain tile, so every tool still works.
        engine::Log::Warning("PaintDemo: no art at " + path + "; using a plain tile");
        // The tile takes the requested side, so a missing page still gives a 512 by 512 drawing
        // texture.
        t = Tintora::PaintUtils::GenerateColoredTex(side, side, {0.8f, 0.8f, 0.8f, 1});
    }
    return t;
}

// Textures are loaded before Apply, which passes patterns and brush shapes to the canvas. The tool
// choices themselves come from the field defaults, so the scene opens with a medium red pen.
void PaintDemoController::Start() {
    page_ = Load("art/paint/ColouringPage", kPageSide);
    mask_ = Load("art/paint/ColouringMask", kPageSide);
    dots_ = Load("art/paint/PatternDots", 64);
    stripes_ = Load("art/paint/PatternStripes", 64);
    glitter_ = Load("art/paint/PatternGlitter", 64);
    star_ = Load("art/paint/BrushStar", 40);
    round_ = Load("art/paint/BrushRound", 32);
    heart_ = Load("art/paint/StampHeart", 56);
    edge_ = Load("art/paint/LineEdge", 64);
    if (Tintora::Tintora* c = canvas.Get()) {
        c->SetDrawingTexture(page_);
        c->SetDrawingMask(mask_);
        c->clearColor = {255, 255, 255, 255};
    }
    Apply();
}

void PaintDemoController::Update() {
    if (!status) return;
    std::string line = StatusLine();
    // The text is assigned only when it differs, so an idle frame leaves the UI element alone.
    // shown_ starts empty and the status line never is, so the first update always writes.
    if (line != shown_) {
        status->text = line;
        shown_ = std::move(line);
    }
}

// With the default choices and no history this gives "Pen, size M  |  lock off  |  additive off  |
// multi-touch off  |  undo 0, redo 0". A missing undo manager also counts as zero steps.
std::string PaintDemoController::StatusLine() const {
    const std::size_t steps = undo ? undo->steps.size() : 0;
    const std::size_t redo = undo ? undo->redoSteps.size() : 0;
    return std::string(kToolNames[static_cast<std::size_t>(tool)]) + ", size " +
           kSizeNames[static_cast<std::size_t>(size)] + "  |  lock " + OnOff(lockArea) +
           "  |  additive " + OnOff(additive) + "  |  multi-touch " + OnOff(multiTouch) +
           "  |  undo " + std::to_string(steps) + ", redo " + std::to_string(redo);
}

void PaintDemoController::SelectTool(int which) {
    // The value indexes kToolNames without another check, so it must stay within 0 to 12. For
    // example, 20 becomes 12 (Eraser) and -1 becomes 0 (Pen).
    tool = std::clamp(which, 0, static_cast<int>(ToolCount) - 1);
    engine::Log::Info(std::string("PaintDemo: tool ") + kToolNames[static_cast<std::size_t>(tool)]);
    Apply();
}

void PaintDemoController::SelectColour(int which) {
    colour = std::clamp(which, 0, static_cast<int>(kPalette.size()) - 1);
    Apply();
}

void PaintDemoController::SelectSize(int which) {
    size = std::clamp(which, 0, static_cast<int>(kSizes.size()) - 1);
    Apply();
}

// Flipping the field alone would not reach the canvas; Apply passes it on with the next brush
// setup. The other toggles work the same way.
void PaintDemoController::ToggleLock() {
    lockArea = !lockArea;
    Apply();
}

void PaintDemoController::ToggleAdditive() {
    additive = !additive;
    Apply();
}

void PaintDemoController::ToggleMultiTouch() {
    multiTouch = !multiTouch;
    Apply();
}

// Undo and Redo change only the history, so the brush settings stand and Apply is not needed.
void PaintDemoController::Undo() {
    if (undo) undo->UndoLastStep();
}

void PaintDemoController::Redo() {
    if (undo) undo->RedoLastStep();
}

// The old page's steps are dropped before the page texture is set again, so the history does not
// refer to strokes on a page that is gone. Tool, colour and size stay as chosen.
void PaintDemoController::NewPage() {
    if (undo) undo->ClearSteps();
    if (canvas) canvas->SetDrawingTexture(page_);
    engine::Log::Info("PaintDemo: new page");
}

// Sets the canvas up from the current fields, whichever of them changed, so it can be called
// repeatedly and in any order of choices. Flags shared between tools are reset first, then the
// chosen tool's case sets what it needs. Without a canvas it does nothing; the choices remain in
// the fields for a later call.
void PaintDemoController::Apply() {
    Tintora::Tintora* c = canvas.Get();
    if (!c) return;
    const Color colourNow = kPalette[static_cast<std::size_t>(colour)];
    const int r = kSizes[static_cast<std::size_t>(size)];
    // What one tool turns on, the next must not inherit.
    c->useMaskLayerOnly = false;
    c->useThreshold = false;
    c->useSmartFloodFill = false;
    // The usual strength, restored here because Glitter raises it to 1.
    c->brushAlphaStrength = 0.35f;
    c->multitouchEnabled = multiTouch;
    if (multiTouch) engine::Engine::Current().GetInput().SetMultiTouchEnabled(true);
    switch (tool) {
        case Pen:
            c->SetVectorBrush(VectorBrush::Circle, r, r, colourNow, nullptr, additive, true,
                              lockArea, false);
            break;
        case Square:
            // Twice as long in the second dimension as in the first: the medium size gives 12 by
            // 24.
            c->SetVectorBrush(VectorBrush::Rectangular, r, 2 * r, colourNow, nullptr, additive,
                              true, lockArea, false);
            break;
        case Dots:
            c->SetVectorBrush(VectorBrush::Circle, r, r, colourNow, dots_, additive, true, lockArea,
                              false);
            break;
        case Stripes:
            c->SetVectorBrush(VectorBrush::Rectangular, r, 2 * r, colourNow, stripes_, additive,
                              true, lockArea, false);
            break;
        case Glitter:
            // The glitter takes the chosen colour and always blends by its own alpha.
            c->SetVectorBrush(VectorBrush::Circle, r, r, colourNow,
                              Tintora::PaintUtils::CombineColorAndTex(64, 64, colourNow, glitter_),
                              true, true, lockArea, true);
            // Must come after the reset above, which would otherwise put back 0.35.
            c->brushAlphaStrength = 1.0f;
            break;
        case Brush:
            c->SetBitmapBrush(star_, BrushProperties::Default, additive, true, colourNow, lockArea,
                              true, nullptr);
            // Set after SetBitmapBrush so that this mode is the one that stands. The same brush
            // setter serves the stickers, which use Stamp instead.
            c->drawMode = DrawMode::CustomBrush;
            break;
        case Stickers:
            // Additive is passed as false here, so that switch has no effect on stickers, while
            // the area lock still applies.
            c->SetBitmapBrush(heart_, BrushProperties::Simple, false, true, colourNow, lockArea,
                              true, nullptr);
            c->drawMode = DrawMode::Stamp;
            break;
        case Fill:
            c->SetFloodFIllBrush(colourNow, lockArea);
            break;
        case ThresholdFill:
            c->SetFloodFIllBrush(colourNow, lockArea);
            c->useThreshold = true;
            // The reset above does not touch paintThreshold, so both fills that use it set their
            // own value: 96 here and 128 for the smart fill.
            c->paintThreshold = 96;
            break;
        case SmartFill:
            c->SetFloodFIllBrush(colourNow, lockArea);
            c->useSmartFloodFill = true;
            c->paintThreshold = 128;
            break;
        case MaskFill:
            // The mask layer's areas decide, whatever has been painted over them.
            c->SetFloodFIllBrush(colourNow, lockArea);
            c->useMaskLayerOnly = true;
            c->canDrawOnBlack = false;
            break;
        case Line:
            // Half the brush size, but at least 3: the sizes 5, 12 and 24 give 3, 6 and 12. The
            // additive and lock choices are not passed to the line brush.
            c->SetLineBrush(std::max(3, r / 2), 3, colourNow,
                            Tintora::PaintUtils::GenerateColoredTex(64, 64, colourNow), edge_);
            break;
        case Eraser:
            // Additive and area lock are both passed as false, so the eraser works the same
            // whatever those switches show.
            c->SetBitmapBrush(round_, BrushProperties::Clear, false, true, colourNow, false, true,
                              nullptr);
            c->drawMode = DrawMode::CustomBrush;
            break;
        default:
            break;
    }
    // Mask fill turns this off in its case; every other tool needs it back on, or it would inherit
    // the setting after a mask fill.
    if (tool != MaskFill) c->canDrawOnBlack = true;
}

namespace {

// A framed button with a plain coloured square inside. The square is no raycast target, so a press
// on it reaches the button's own image beneath.
engine::Button& SwatchButton(SceneObject& parent, const std::string& name, Vec2 at, Color colour) {
    SceneObject& o = AddCentered(parent, name, at, {96, 96});
    MakeSliced(AddImage(o, "art/ui/Button", {0.35f, 0.3f, 0.4f, 1}), 40);
    SceneObject& inner = AddCentered(o, "Colour", {0, 2}, {76, 76});
    AddImage(inner, "", colour).raycastTarget = false;
    return o.AddComponent<engine::Button>();
}

// Creates the page and its controller before the UI, because the buttons take the controller's
// address as their listener. The canvas, undo manager and controller all live on the page object.
void BuildPaintDemo(engine::Scene& scene) {
    AddMainCamera(scene, {0.96f, 0.92f, 0.95f, 1});

    // The page: a quad the pointer ray hits, its canvas, its undo steps, and a shadow behind.
    SceneObject& shadow = scene.CreateObject("PageShadow");
    // Offset from the page at (0, -0.35, 0) by 0.12 to the right, 0.12 down and 0.1 in depth, so
    // only a strip shows along two edges.
    shadow.GetTransform().SetPosition({0.12f, -0.47f, 0.1f});
    shadow.AddComponent<engine::MeshFilter>().mesh = engine::Mesh::Quad({-3.8f, -3.8f, 7.6f, 7.6f});
    auto& shade = shadow.AddComponent<engine::MeshRenderer>();
    shade.material = std::make_shared<engine::Material>("Unlit/Transparent");
    shade.material->SetTexture(
        "_MainTex", Tintora::PaintUtils::GenerateColoredTex(2, 2, {0.45f, 0.3f, 0.42f, 0.35f}));
    // Sorts the shadow below the page; both are transparent, so draw order decides which one
    // covers the other.
    shade.sortingOrder = -1;

    SceneObject& page = scene.CreateObject("Page");
    page.GetTransform().SetPosition({0, -0.35f, 0});
    page.AddComponent<engine::MeshFilter>().mesh = engine::Mesh::Quad({-3.8f, -3.8f, 7.6f, 7.6f});
    auto& renderer = page.AddComponent<engine::MeshRenderer>();
    renderer.material = std::make_shared<engine::Material>("Unlit/Transparent");
    renderer.material->name = "PaintPage";
    page.AddComponent<engine::MeshCollider>();
    auto& canvas = page.AddComponent<Tintora::Tintora>();
    canvas.drawEnabled = true;
    canvas.filterMode = engine::FilterMode::Bilinear;
    auto& undo = page.AddComponent<Tintora::PaintUndoManager>();
    auto& controller = page.AddComponent<PaintDemoController>();
    controller.canvas = &canvas;
    controller.undo = &undo;

    SceneObject& ui = AddCanvas(scene);
    SceneObject& title = AddRect(ui, "TextTitle", {0.5f, 1}, {0.5f, 1}, {0, -48}, {1200, 80});
    AddText(title, "Paint demo: colour the page", 52, kNavy, true);

    // Left: the tools, two columns.
    SceneObject& tools = AddRect(ui, "Tools", {0, 0.5f}, {0, 0.5f}, {290, -10}, {520, 860});
    MakeSliced(AddImage(tools, "art/ui/Panel"), 40);
    for (int i = 0; i < PaintDemoController::ToolCount; ++i) {
        // Even indexes go left and odd ones right, with rows 118 apart. Tool 12 lands in row 6 on
        // the left at y = 360 - 708 = -348, still inside the 860-high panel; an eighth row would
        // not fit.
        const float x = i % 2 == 0 ? -122.0f : 122.0f;
        const float y = 360.0f - static_cast<float>(i / 2) * 118.0f;
        auto& b = AddLabelButton(tools, std::string("Tool") + std::to_string(i),
                                 PaintDemoController::kToolNames[i], {x, y}, {228, 100});
        // The loop index is passed as the argument, so button i selects the Tool with that value.
        b.onClick.AddPersistentListener(&controller, "SelectTool", i);
    }

    // Right: colours, sizes, switches and the history.
    SceneObject& side = AddRect(ui, "Options", {1, 0.5f}, {1, 0.5f}, {-290, -10}, {520, 860});
    MakeSliced(AddImage(side, "art/ui/Panel"), 40);
    for (int i = 0; i < static_cast<int>(kPalette.size()); ++i) {
        // Four to a row, 112 apart: colour 5 falls in column 1, row 1, at (-56, 238).
        const Vec2 at{-168.0f + static_cast<float>(i % 4) * 112.0f,
                      350.0f - static_cast<float>(i / 4) * 112.0f};
        SwatchButton(side, "Colour" + std::to_string(i), at, kPalette[static_cast<std::size_t>(i)])
            .onClick.AddPersistentListener(&controller, "SelectColour", i);
    }
    for (int i = 0; i < 3; ++i)
        AddLabelButton(side, std::string("Size") + kSizeNames[static_cast<std::size_t>(i)],
                       kSizeNames[static_cast<std::size_t>(i)],
                       {-150.0f + 150.0f * static_cast<float>(i), 120}, {130, 100})
            .onClick.AddPersistentListener(&controller, "SelectSize", i);
    AddLabelButton(side, "ToggleLock", "Lock area", {0, 0}, {420, 96})
        .onClick.AddPersistentListener(&controller, "ToggleLock");
    AddLabelButton(side, "ToggleAdditive", "Additive", {0, -110}, {420, 96})
        .onClick.AddPersistentListener(&controller, "ToggleAdditive");
    AddLabelButton(side, "ToggleMultiTouch", "Multi-touch", {0, -220}, {420, 96})
        .onClick.AddPersistentListener(&controller, "ToggleMultiTouch");
    AddLabelButton(side, "ButtonUndo", "Undo", {-108, -330}, {200, 96})
        .onClick.AddPersistentListener(&controller, "Undo");
    AddLabelButton(side, "ButtonRedo", "Redo", {108, -330}, {200, 96})
        .onClick.AddPersistentListener(&controller, "Redo");

    // A 1 by 1 holder that serves only as an anchor at the bottom centre. AddLabelButton places
    // the button relative to its parent's centre, so the holder gives it its place on the canvas.
    SceneObject& fresh = AddRect(ui, "NewPage", {0.5f, 0}, {0.5f, 0}, {640, 58}, {1, 1});
    AddLabelButton(fresh, "ButtonNewPage", "New page", {0, 0}, {260, 84})
        .onClick.AddPersistentListener(&controller, "NewPage");
    SceneObject& status = AddRect(ui, "TextStatus", {0.5f, 0}, {0.5f, 0}, {-150, 58}, {1300, 60});
    // The text starts empty and the controller's first Update after this fills it.
    controller.status = engine::Ref<engine::Text>(&AddText(status, "", 28, kNavy));
}

}  // namespace

void RegisterPaintDemoScene(engine::SceneManager& scenes) {
    scenes.Register(kPaintDemoScene, BuildPaintDemo);
}

}  // namespace content
