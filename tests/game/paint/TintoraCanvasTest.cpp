// The canvas in a scene: initialisation, setters and the input paths, driven by queued pointer
// and touch input and real frames, with the ray test against the quad's mesh collider.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/ui/RawImage.h"
#include "game/paint/CanvasFixture.h"
#include "game/paint/tools/FloodFillTools.h"
#include "game/paint/tools/VectorBrushesTools.h"

using namespace paint_test;
using engine::Color;
using engine::Color32;
using engine::Log;
using Tintora::BrushProperties;
using Tintora::DrawMode;
using Tintora::VectorBrush;

namespace {

constexpr Color32 kRed{255, 0, 0, 255};
// A starting pixel is white with zero alpha. The comparisons below are byte for byte, so the three
// colour bytes matter even where nothing is visible.
constexpr Color32 kClearWhite{255, 255, 255, 0};

// One size serves as both width and height. The flags after the null pattern mean: no additive
// blending, painting on black allowed, no area lock. Each case therefore starts from a pen that
// simply overwrites.
void RedPen(Tintora::Tintora& c, int size = 4) {
    c.SetVectorBrush(VectorBrush::Circle, size, size, Color::Red(), nullptr, false, true, false,
                     false);
}

// What the canvas should hold after the given discs on the starting image.
std::vector<std::uint8_t> DiscsOnBlank(const Tintora::Tintora& like,
                                       std::initializer_list<std::pair<int, int>> at) {
    // This canvas belongs to no scene and gets only the size, colour, brush size and blending flag
    // of the canvas under test. The discs come from the real DrawCircle, so a match proves where
    // and how often the input path painted, not that the disc's shape is right.
    Tintora::Tintora c;
    c.texWidth = like.texWidth;
    c.texHeight = like.texHeight;
    c.pixels.assign(like.pixels.size(), 0);
    for (std::size_t i = 0; i < c.pixels.size(); i += 4) std::memcpy(&c.pixels[i], &kClearWhite, 4);
    c.paintColor = like.paintColor;
    c.brushSize = like.brushSize;
    c.useAdditiveColors = like.useAdditiveColors;
    for (auto [x, y] : at) Tintora::Tools::VectorBrushesTools::DrawCircle(x, y, c);
    return c.pixels;
}

}  // namespace

// Cases here feed pointer and touch input through whole frames and then read the canvas's buffers.
// Press, MoveTo and the Touch helpers take canvas pixel coordinates and are checked straight
// afterwards, whereas input queued by hand through In() needs its own E().Frame().
class CanvasInput : public CanvasTest {};

TEST_F(CanvasInput, PaintLandsExactlyOnThePixelUnderThePointerAndIsUploaded) {
    auto& canvas = MakeCanvas({}, [](Tintora::Tintora& c) { RedPen(c); });
    Press(100, 60);
    // Comparing the whole image also catches stray pixels and a disc that is off by one, which a
    // look at the centre pixel would miss.
    EXPECT_EQ(canvas.pixels, DiscsOnBlank(canvas, {{100, 60}}));
    // This has to be an ASSERT, because the lines below dereference tex.
    ASSERT_TRUE(canvas.tex);
    EXPECT_TRUE(
        std::equal(canvas.pixels.begin(), canvas.pixels.end(), canvas.tex->RawData().begin()));
    // Matching bytes are not enough: the material must hold the very same texture object, or the
    // uploaded paint would not be on show.
    EXPECT_EQ(canvasObject_->GetComponent<engine::MeshRenderer>()->material->MainTexture(),
              canvas.tex);
}

TEST_F(CanvasInput, TheRaySourceAimsThePaintInsteadOfTheFinger) {
    auto& canvas = MakeCanvas({}, [](Tintora::Tintora& c) { RedPen(c); });
    // The canvas is 256 pixels wide at 0.02 units each, so it spans -2.56 to 2.56. The centre of
    // column 50 lies at -2.56 + 50.5 * 0.02 = -1.55, and that of row 200 at 1.45.
    auto& point = E().Scenes().ActiveScene()->CreateObject("PointOfAction");
    // World position of canvas pixel (50.5, 200.5).
    point.GetTransform().SetPosition({-2.56f + 50.5f * 0.02f, -2.56f + 200.5f * 0.02f, 0});
    canvas.raySource = &point;
    canvas.useAlternativeRay = true;
    // The finger goes down far from the aimed pixel, so the full comparison fails if the finger's
    // own position leaves any paint.
    Press(180, 30);
    EXPECT_EQ(canvas.pixels, DiscsOnBlank(canvas, {{50, 200}}));
}

TEST_F(CanvasInput, ARestingOpaquePointerPaintsOnceAndUploadsNothingMore) {
    auto& canvas = MakeCanvas({}, [](Tintora::Tintora& c) { RedPen(c); });
    Press(40, 40);
    // The revision is read after the press has had its frame, so the upload of that first disc is
    // already counted and any later rise is an extra one.
    const auto revision = canvas.tex->Revision();
    for (int i = 0; i < 5; ++i) E().Frame();
    EXPECT_EQ(canvas.tex->Revision(), revision);
    Release(40, 40);
    E().Frame();
    EXPECT_EQ(canvas.tex->Revision(), revision);
}

TEST_F(CanvasInput, AnAdditivePointerBlendsAgainEveryFrameTowardsTheColour) {
    auto& canvas = MakeCanvas({}, [](Tintora::Tintora& c) {
        c.SetVectorBrush(VectorBrush::Circle, 4, 4, Color(0, 0, 1, 1), nullptr, true, true, false,
                         false);
    });
    Press(40, 40);
    // These are samples of channel 0. It starts at white's 255 and the paint's red is 0, so each
    // further blend has to lower it.
    std::vector<int> blue;
    for (int i = 0; i < 6; ++i) {
        // Sampling comes before the frame, so the first entry is the value straight after the
        // press and six samples span five held frames.
        blue.push_back(Px(canvas, 40, 40)[0]);
        E().Frame();
    }
    for (std::size_t i = 1; i < blue.size(); ++i)
        EXPECT_LT(blue[i], blue[i - 1]);  // red channel falls
}

// The two halves make the same 40-pixel jump. A pen of size 4 at columns 20 and 60 cannot reach
// column 40, so paint there can only come from a joining line.
TEST_F(CanvasInput, AMouseNeverJoinsPositionsButAMovingTouchDoes) {
    auto& mouse = MakeCanvas({}, [](Tintora::Tintora& c) { RedPen(c); });
    Press(20, 20);
    MoveTo(60, 20);
    EXPECT_FALSE(Painted(mouse, 40, 20, kRed));
    EXPECT_TRUE(Painted(mouse, 60, 20, kRed));
    Release(60, 20);

    // The touch half gets its own canvas and another row, so nothing the mouse painted can satisfy
    // its check.
    auto& touch = MakeCanvas({}, [](Tintora::Tintora& c) { RedPen(c); });
    TouchDown(0, 20, 100);
    TouchMove(0, 60, 100);
    EXPECT_TRUE(Painted(touch, 40, 100, kRed));
}

TEST_F(CanvasInput, AStrokeThatLeavesAndComesBackDrawsNoLineAcrossTheGap) {
    auto& canvas = MakeCanvas({}, [](Tintora::Tintora& c) { RedPen(c); });
    TouchDown(0, 20, 100);
    TouchMove(0, 60, 100);
    // Column -200 lies left of the canvas, so the ray misses it and the stroke is marked as having
    // gone outside.
    TouchMove(0, -200, 100);  // off the quad
    EXPECT_TRUE(canvas.wentOutside);
    TouchMove(0, 120, 100);  // back on: the positions restart here (an opaque pen rests a frame)
    TouchMove(0, 123, 100);
    EXPECT_TRUE(Painted(canvas, 40, 100, kRed));
    EXPECT_TRUE(Painted(canvas, 123, 100, kRed));
    // Column 90 lies midway between the last position on the canvas, 60, and the return at 120. A
    // line across the gap would have to cross it.
    EXPECT_FALSE(Painted(canvas, 90, 100, kRed));
}

TEST_F(CanvasInput, ANewStrokeNeverJoinsThePreviousOne) {
    auto& canvas = MakeCanvas({}, [](Tintora::Tintora& c) { RedPen(c); });
    TouchDown(0, 20, 100);
    TouchUp(0, 20, 100);
    E().Frame();
    TouchDown(0, 100, 100);
    // The one-pixel move matters, because a moving touch is what draws lines. Had the start at
    // column 20 survived from the first stroke, this move would draw through column 60.
    TouchMove(0, 101, 100);
    EXPECT_FALSE(Painted(canvas, 60, 100, kRed));
}

TEST_F(CanvasInput, AStationaryTouchDrawsNoLineEvenWhenTheRaySourceJumps) {
    auto& canvas = MakeCanvas({}, [](Tintora::Tintora& c) { RedPen(c); });
    auto& point = E().Scenes().ActiveScene()->CreateObject("PointOfAction");
    // A world y of 0 falls on row 2.56 / 0.02 = 128, which is why the checks below read that row.
    point.GetTransform().SetPosition({-2.56f + 20.5f * 0.02f, 0, 0});
    canvas.raySource = &point;
    canvas.useAlternativeRay = true;
    TouchDown(0, 200, 200);
    // Only the aim moves, from column 20 to column 80, while the finger stays put. Column 50 is 30
    // pixels from both, so paint there would mean a joining line.
    point.GetTransform().SetPosition({-2.56f + 80.5f * 0.02f, 0, 0});
    E().Frame();  // the finger rests: the touch is stationary
    EXPECT_TRUE(Painted(canvas, 80, 128, kRed));
    EXPECT_FALSE(Painted(canvas, 50, 128, kRed));
}

TEST_F(CanvasInput, StampsNeedTheBrushWidthBetweenThemAcrossStrokes) {
    // The brush image is green but the checks expect blue. In the default mode the image supplies
    // only the shape, and the colour comes from the paint colour.
    auto brush = Tintora::PaintUtils::GenerateColoredTex(8, 8, {0, 1, 0, 1});
    auto& canvas = MakeCanvas({}, [&](Tintora::Tintora& c) {
        c.SetBitmapBrush(brush, BrushProperties::Default, false, true, Color(0, 0, 1, 1), false,
                         true, nullptr);
        c.drawMode = DrawMode::Stamp;
    });
    constexpr Color32 kBlue{0, 0, 255, 255};
    Press(30, 30);  // the first stamp always lands: the last stamp starts at (5000, 5000)
    EXPECT_TRUE(Painted(canvas, 30, 30, kBlue));
    MoveTo(36, 30);  // 6 <= 8: no stamp
    // An 8-wide stamp at 30 covers columns 26 to 33, while one at 36 would cover 32 to 39. Column
    // 38 therefore tells whether the second stamp landed.
    EXPECT_FALSE(Painted(canvas, 38, 30, kBlue));
    // Distance counts from the last stamp, not from the last pointer position: 40 - 30 = 10
    // exceeds 8, although the pointer moved only 4 since 36. The new stamp ends at column 43.
    MoveTo(40, 30);
    EXPECT_TRUE(Painted(canvas, 43, 30, kBlue));
    Release(40, 30);
    Press(44, 30);  // within 8 of the last stamp: waits until the pointer moves away
    // A stamp at 44 would reach column 47, four beyond the one at 40, so this pixel shows that
    // lifting the pointer did not reset the distance.
    EXPECT_FALSE(Painted(canvas, 47, 30, kBlue));
    MoveTo(60, 30);
    EXPECT_TRUE(Painted(canvas, 60, 30, kBlue));
}

TEST_F(CanvasInput, FillsRunOnEveryHeldFrameAndLocksConfineStrokes) {
    // The page is white with one black column at 128. That column is the border that both the
    // flood fill and the area lock must stop at.
    auto page = std::make_shared<engine::Texture>(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            page->SetPixel32(x, y, x == 128 ? Color32{0, 0, 0, 255} : Color32{255, 255, 255, 255});
    auto& canvas = MakeCanvas({}, [&](Tintora::Tintora& c) {
        c.SetDrawingTexture(page);
        c.SetFloodFIllBrush(Color(0, 1, 0, 1), false);
    });
    Press(10, 10);
    E().Frame();
    E().Frame();
    // The press brings one frame and the two calls above bring two more, each with its own fill,
    // hence three.
    EXPECT_EQ(Log::CountExact("FloodFill"), 3u);
    // The fill takes columns 0 to 127 over all 256 rows, 32768 pixels, and stops at the black
    // column.
    EXPECT_EQ(CountColour(canvas, {0, 255, 0, 255}), 128 * 256);
    Release(10, 10);

    // Area lock: a stroke begun in the right half stays there.
    canvas.SetVectorBrush(VectorBrush::Circle, 10, 10, Color::Red(), nullptr, false, true, true,
                          false);
    Press(200, 100);
    EXPECT_EQ(Log::CountExact("LockAreaFill"), 1u);
    EXPECT_FALSE(In().MultiTouchEnabled());
    // The pen has size 10 and its centre is 6 columns from 124, so the disc would cover that pixel
    // if the lock did not hold it back. The pixel must keep the green of the earlier fill.
    MoveTo(130, 100);
    EXPECT_TRUE(Painted(canvas, 130, 100, kRed));
    EXPECT_FALSE(Painted(canvas, 124, 100, kRed));
    EXPECT_TRUE(Painted(canvas, 124, 100, {0, 255, 0, 255}));
    // The lock mask still describes the right half where the stroke began, so a point there is
    // inside and a point in the left half is not.
    EXPECT_TRUE(canvas.IsRaycastInsideMask({Screen(200, 10).x, Screen(200, 10).y, 0}));
    EXPECT_FALSE(canvas.IsRaycastInsideMask({Screen(20, 10).x, Screen(20, 10).y, 0}));
    EXPECT_FALSE(canvas.IsRaycastInsideMask({5, 5, 0}));  // off the quad
}

TEST_F(CanvasInput, NothingHappensOrUploadsWhileDrawingIsOff) {
    auto& canvas = MakeCanvas({}, [](Tintora::Tintora& c) { RedPen(c); });
    // This frame initialises the canvas while drawing is still on, so tex exists and its revision
    // already includes the set-up when it is read below.
    E().Frame();
    canvas.drawEnabled = false;
    const auto revision = canvas.tex->Revision();
    Press(50, 50);
    MoveTo(80, 50);
    EXPECT_EQ(CountColour(canvas, kRed), 0);
    EXPECT_EQ(canvas.tex->Revision(), revision);
}

TEST_F(CanvasInput, AnUnknownDrawingModeIsLoggedAndPaintsNothing) {
    auto& canvas = MakeCanvas({}, [](Tintora::Tintora& c) {
        RedPen(c);
        // No mode handled by the canvas has the value 9, and the logged message must end in that
        // number.
        c.drawMode = static_cast<DrawMode>(9);
    });
    Press(50, 50);
    EXPECT_TRUE(Log::Contains("TTR: Unknown drawing mode:9"));
    EXPECT_EQ(CountColour(canvas, kRed), 0);
}

TEST_F(CanvasInput, LinePaintingLogsItsStepsAndGivesTheBrushItsSizeBack) {
    // The edge is black and the core yellow, while the colour passed is red. The checks expect
    // only the two images' colours, so an assigned pattern takes the place of the paint colour.
    auto edge = Tintora::PaintUtils::GenerateColoredTex(16, 16, {0, 0, 0, 1});
    auto core = Tintora::PaintUtils::GenerateColoredTex(16, 16, {1, 1, 0, 1});
    auto& canvas = MakeCanvas(
        {}, [&](Tintora::Tintora& c) { c.SetLineBrush(4, 2, Color::Red(), core, edge); });
    Press(40, 40);
    // While the line is held, the brush size is the core plus the edge, 4 + 2 = 6. The release has
    // to bring it back to 4, or each stroke would start from a wider brush.
    EXPECT_EQ(canvas.brushSize, 6);
    MoveTo(80, 40);
    MoveTo(80, 90);
    Release(80, 90);
    EXPECT_EQ(canvas.brushSize, 4);
    EXPECT_EQ(Log::CountExact("LINE ON MOUSE DOWN"), 1u);
    // Each of the two moves counts as one hold step. The press and the release log their own
    // messages and add none here.
    EXPECT_EQ(Log::CountExact("LINE ON MOUSE HOLD"), 2u);
    EXPECT_EQ(Log::CountExact("LINE ON MOUSE UP"), 1u);
    constexpr Color32 kYellow{255, 255, 0, 255};
    EXPECT_TRUE(Painted(canvas, 60, 40, kYellow));         // core along the first leg
    EXPECT_TRUE(Painted(canvas, 80, 65, kYellow));         // and the second
    EXPECT_TRUE(Painted(canvas, 60, 46, {0, 0, 0, 255}));  // the edge band beside it

    // A press off the canvas enlarges nothing, so its release must not shrink the brush.
    Press(-300, 40);
    Release(50, 50);
    EXPECT_EQ(canvas.brushSize, 4);
    canvas.SetLineBrush(3, 5, Color::Red(), nullptr, nullptr);
    EXPECT_TRUE(Log::Contains("Line edge set, but no pattern for line edge assigned!"));
}

TEST_F(CanvasInput, MultiTouchPaintsUnderEveryFingerAndRestoresLineSizes) {
    auto& canvas = MakeCanvas({}, [](Tintora::Tintora& c) {
        RedPen(c);
        c.multitouchEnabled = true;
    });
    // Both touches are queued before a single frame, so the canvas sees two new fingers at once.
    // TouchDown would give each its own frame.
    In().QueueTouchDown(0, Screen(30, 30));
    In().QueueTouchDown(1, Screen(200, 150));
    E().Frame();
    EXPECT_TRUE(Painted(canvas, 30, 30, kRed));
    EXPECT_TRUE(Painted(canvas, 200, 150, kRed));
    TouchMove(1, 210, 150);
    EXPECT_TRUE(Painted(canvas, 210, 150, kRed));
    In().QueueTouchUp(0, Screen(30, 30));
    In().QueueTouchUp(1, Screen(210, 150));
    E().Frame();
    E().Frame();

    canvas.SetLineBrush(5, 3, Color::Red(), nullptr,
                        Tintora::PaintUtils::GenerateColoredTex(8, 8, {0, 0, 0, 1}));
    TouchDown(0, 60, 60);
    // The touch path enlarges the brush like the mouse path does: 5 + 3 = 8 while held, and 5
    // again after the finger lifts.
    EXPECT_EQ(canvas.brushSize, 8);
    TouchMove(0, 90, 60);
    TouchUp(0, 90, 60);
    E().Frame();
    EXPECT_EQ(canvas.brushSize, 5);  // without undo too
}

TEST_F(CanvasInput, ImmediateDrawPaintsAlongTheForwardAxisAndUploadsAtOnce) {
    auto& canvas = MakeCanvas({}, [](Tintora::Tintora& c) { RedPen(c); });
    E().Frame();
    // The point sits at z = -3 facing the canvas at z = 0. No frame runs between the call and the
    // checks, so both the paint and the upload must happen inside ImmediateDraw.
    auto& point = E().Scenes().ActiveScene()->CreateObject("Tip");
    point.GetTransform().SetPosition({-2.56f + 70.5f * 0.02f, -2.56f + 90.5f * 0.02f, -3});
    canvas.ImmediateDraw(&point);
    EXPECT_TRUE(Painted(canvas, 70, 90, kRed));
    EXPECT_TRUE(
        std::equal(canvas.pixels.begin(), canvas.pixels.end(), canvas.tex->RawData().begin()));

    point.GetTransform().SetPosition({50, 50, -3});
    canvas.ImmediateDraw(&point);
    EXPECT_TRUE(Log::Contains("WENT OUTSIDE COLLIDER"));

    // The cover stands at z = -1, between the point and the canvas, and spans -1 to 1 in x and y.
    // The ray through the origin hits it first, so the canvas's centre pixel (128, 128) stays
    // unpainted.
    auto& cover = E().Scenes().ActiveScene()->CreateObject("Cover");
    cover.GetTransform().SetPosition({0, 0, -1});
    cover.AddComponent<engine::MeshFilter>().mesh = engine::Mesh::Quad({-1, -1, 2, 2});
    cover.AddComponent<engine::MeshCollider>();
    point.GetTransform().SetPosition({0, 0, -3});
    canvas.ImmediateDraw(&point);
    EXPECT_TRUE(Log::Contains("HIT SOME OTHER COLLIDER"));
    EXPECT_FALSE(Painted(canvas, 128, 128, kRed));

    canvas.drawMode = DrawMode::Stamp;
    // At (-2, -2) the ray passes beside the cover and reaches the canvas, so what is reported is
    // the drawing mode. Stamp, whose value is 4, works for pointer input but not here.
    point.GetTransform().SetPosition({-2.0f, -2.0f, -3});
    canvas.ImmediateDraw(&point);
    EXPECT_TRUE(Log::Contains("TTR: Unknown drawing mode:4"));
}

// These cases check what initialisation and the setters leave in the canvas's fields, buffers and
// neighbouring components. Most run one frame first, because the canvas sets itself up in a frame
// and not when it is created.
class CanvasSetUp : public CanvasTest {};

TEST_F(CanvasSetUp, VectorBrushSettersFollowTheirArguments) {
    auto& canvas = MakeCanvas();
    E().Frame();
    auto pattern = Tintora::PaintUtils::GenerateColoredTex(4, 4, {0, 1, 0, 1});
    // An unusual colour serves as a marker: if the setter wrote the blue it is given, the check
    // below would see it.
    canvas.paintColor = {1, 2, 3, 4};
    EXPECT_TRUE(canvas.SetVectorBrush(VectorBrush::Circle, 10, 10, Color::Blue(), pattern, true,
                                      false, true, true));
    EXPECT_EQ(canvas.paintColor, (Color32{1, 2, 3, 4}));  // a pattern keeps the colour
    EXPECT_EQ(canvas.drawMode, DrawMode::Pattern);
    EXPECT_EQ(canvas.brushMode, BrushProperties::Pattern);
    EXPECT_EQ(canvas.customPatternWidth, 4);
    EXPECT_EQ(canvas.pattenTexture, pattern);
    EXPECT_TRUE(canvas.useLockArea);
    EXPECT_FALSE(canvas.canDrawOnBlack);

    // The two sizes differ so that a swap shows: the first, 32, becomes the brush size and the
    // height, and the second, 128, becomes the width.
    canvas.SetVectorBrush(VectorBrush::Rectangular, 32, 128, Color::Blue(), nullptr, false, true,
                          false, false);
    EXPECT_EQ(canvas.paintColor, (Color32{0, 0, 255, 255}));
    EXPECT_EQ(canvas.brushSize, 32);
    EXPECT_EQ(canvas.customBrushWidth, 128);
    EXPECT_EQ(canvas.customBrushHeight, 32);
    Press(128, 128);
    // 128 wide, 32 high around the pointer.
    EXPECT_EQ(CountColour(canvas, {0, 0, 255, 255}), 128 * 32);
    // The rectangle starts at 128 - 64 = 64 across and 128 - 16 = 112 up, so this is its corner,
    // and row 111 is the first one outside.
    EXPECT_TRUE(Painted(canvas, 64, 112, {0, 0, 255, 255}));
    EXPECT_FALSE(Painted(canvas, 128, 111, {0, 0, 255, 255}));
}

TEST_F(CanvasSetUp, MissingPartsAreReportedAndTheCanvasCarriesOn) {
    MakeCanvas({.collider = false, .meshFilter = false});
    E().Frame();
    EXPECT_TRUE(
        Log::Contains("MeshCollider is missing, won't be able to raycast to canvas object"));
    EXPECT_TRUE(
        Log::Contains("Mesh or MeshFilter is missing, won't be able to see the canvas object"));

    // Clearing between the parts keeps a message from an earlier canvas from satisfying a later
    // check.
    Log::Clear();
    MakeCanvas({}, [](Tintora::Tintora& c) {
        c.targetTexture = "_Nope";
        c.useMaskImage = true;
    });
    E().Frame();
    EXPECT_TRUE(Log::Contains("Fatal error: Current shader doesn't have a property: '_Nope'"));
    EXPECT_TRUE(Log::Contains("maskImage is not assigned. Setting 'useMaskImage' to false"));

    Log::Clear();
    // The name carries an "(Instance)" suffix and must still be recognised. Both mask flags are
    // set and a mask is assigned, and the canvas is expected to drop all three.
    auto& masked =
        MakeCanvas({.materialName = "CanvasWithAlpha (Instance)"}, [](Tintora::Tintora& c) {
            c.useMaskImage = true;
            c.useMaskLayerOnly = true;
            c.maskTex = Tintora::PaintUtils::GenerateColoredTex(256, 256, {0, 0, 0, 1});
        });
    E().Frame();
    EXPECT_EQ(Log::CountContaining("CanvasWithAlpha and CanvasDefault materials do not support"),
              2u);
    EXPECT_FALSE(masked.useMaskImage);
    EXPECT_FALSE(masked.useMaskLayerOnly);
    EXPECT_FALSE(masked.maskTex);
}

TEST_F(CanvasSetUp, AMaterialTextureBecomesTheClearingImage) {
    // A 64 x 32 image differs from the 256 x 256 used elsewhere, so the size checks show that the
    // canvas takes its size from the material's texture.
    auto image = std::make_shared<engine::Texture>(64, 32);
    image->SetPixel32(3, 4, {9, 8, 7, 6});
    auto& canvas = MakeCanvas({.drawingTexture = false}, [&](Tintora::Tintora& c) {
        c.GetComponent<engine::MeshRenderer>()->material->SetTexture("_MainTex", image);
        c.clearColor = {1, 1, 1, 1};
    });
    E().Frame();
    EXPECT_TRUE(canvas.usingClearingImage);
    EXPECT_EQ(canvas.texWidth, 64);
    EXPECT_EQ(canvas.texHeight, 32);
    EXPECT_TRUE(Painted(canvas, 3, 4, {9, 8, 7, 6}));
    // The canvas must paint on a texture of its own; sharing this one would let strokes alter the
    // source image.
    EXPECT_NE(canvas.tex, image);
    // Overwriting every byte first means the pixels checked next can only have come back through
    // ClearImage.
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), 77);
    canvas.ClearImage();
    EXPECT_TRUE(Painted(canvas, 3, 4, {9, 8, 7, 6}));
    EXPECT_TRUE(Painted(canvas, 0, 0, {0, 0, 0, 0}));  // not the clear colour
    EXPECT_EQ(canvas.tex->filterMode, engine::FilterMode::Point);
    EXPECT_EQ(canvas.tex->wrapMode, engine::WrapMode::Clamp);
}

TEST_F(CanvasSetUp, ImagesAreReadIntoTheirBuffersByte_for_byte) {
    auto& canvas = MakeCanvas();
    E().Frame();
    auto pattern = std::make_shared<engine::Texture>(3, 2);
    pattern->SetPixel32(2, 1, {10, 20, 30, 40});
    canvas.ReadCurrentCustomPattern(pattern);
    // Column by column: column 2, row 1 sits at (2 * 2 + 1) * 4.
    EXPECT_EQ(canvas.patternBrushBytes[(2 * 2 + 1) * 4 + 1], 20);
    auto mask = std::make_shared<engine::Texture>(256, 256);
    mask->SetPixel32(5, 6, {0, 0, 0, 99});
    canvas.SetDrawingMask(mask);
    // Unlike the pattern, a mask is stored row by row: pixel (5, 6) starts at (6 * 256 + 5) * 4 =
    // 6164, with its alpha at 6167.
    EXPECT_EQ(canvas.maskPixels[(6 * 256 + 5) * 4 + 3], 99);
    canvas.maskTex = mask;
    canvas.SetMaskTextureMode();
    EXPECT_TRUE(canvas.useLockArea);
    EXPECT_TRUE(canvas.useMaskImage);
    auto brush = std::make_shared<engine::Texture>(5, 5);
    canvas.customBrush = brush;
    canvas.ReadCurrentCustomBrush();
    EXPECT_EQ(canvas.customBrushWidthHalf, 2);
    // Five by five pixels of four bytes give 100, and the half width rounds down from 2.5 to 2.
    EXPECT_EQ(canvas.customBrushBytes.size(), 100u);
    std::vector<std::uint8_t> copy;
    canvas.CopyUndoPixels(copy);
    EXPECT_EQ(copy, canvas.undoPixels);
    // The limit is inclusive: a difference of 128 still matches and 129 does not.
    EXPECT_TRUE(canvas.CompareThreshold(10, 138));
    EXPECT_FALSE(canvas.CompareThreshold(10, 139));
}

TEST_F(CanvasSetUp, ACanvasMeshIsBuiltFromTheRectAndShownThroughARawImage) {
    // The scene is built by hand with no mesh filter or collider on the canvas object, so those
    // found later must have been made by the canvas. The board's scale of 0.02 gives the 256-unit
    // rect the usual 5.12 world units.
    LoadScene("Quad", [this](engine::Scene& scene) {
        auto& cameraObject = scene.CreateObject("Main Camera");
        cameraObject.GetTransform().SetPosition({0, 0, -10});
        cameraObject.AddComponent<engine::Camera>();
        auto& board = scene.CreateObject("Board");
        board.GetTransform().SetLocalScale({0.02f, 0.02f, 1});
        auto& quad = board.AddChild("Canvas");
        quad.AddRectTransform().SetSizeDelta({256, 256});
        auto& renderer = quad.AddComponent<engine::MeshRenderer>();
        renderer.material = std::make_shared<engine::Material>("Unlit/Transparent");
        quad.AddComponent<engine::RawImage>().SetEnabled(false);
        auto& canvas = quad.AddComponent<Tintora::Tintora>();
        canvas.createCanvasMesh = true;
        canvas.drawEnabled = true;
        RedPen(canvas);
        canvasObject_ = &quad;
    });
    E().Frame();
    auto& canvas = *canvasObject_->GetComponent<Tintora::Tintora>();
    const auto* filter = canvasObject_->GetComponent<engine::MeshFilter>();
    ASSERT_TRUE(filter && filter->mesh);
    // Corners in the object's own units: the rect's size, whatever the scale above it.
    EXPECT_EQ(filter->mesh->vertices.size(), 4u);
    // Half of 256 is 128. A mesh built in world units would give -2.56 here and then be scaled a
    // second time by the board.
    EXPECT_NEAR(filter->mesh->vertices[0].x, -128, 1e-3);
    EXPECT_NEAR(filter->mesh->vertices[2].y, 128, 1e-3);
    EXPECT_EQ(filter->mesh->uv[2], engine::Vec2(1, 1));
    EXPECT_EQ(filter->mesh->triangles, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    ASSERT_TRUE(canvasObject_->GetComponent<engine::MeshCollider>());

    canvas.SetDrawingTexture(Tintora::PaintUtils::GenerateColoredTex(256, 256, {1, 1, 1, 0}));
    auto* raw = canvasObject_->GetComponent<engine::RawImage>();
    // The raw image must share the canvas's texture, and exactly one of the two components may be
    // enabled, or the picture would be shown twice or not at all.
    EXPECT_EQ(raw->texture, canvas.tex);
    EXPECT_TRUE(raw->Enabled());
    EXPECT_FALSE(canvasObject_->GetComponent<engine::MeshRenderer>()->Enabled());
    Press(100, 60);  // the new collider takes the ray
    EXPECT_TRUE(Painted(canvas, 100, 60, kRed));
}

TEST_F(CanvasSetUp, TheAreaLockFillIsChosenByThresholdAndMaskFlags) {
    auto& canvas = MakeCanvas();
    E().Frame();
    // The mask-only fills need a mask of the canvas's size, so this supplies one that is zero
    // throughout.
    canvas.maskPixels.assign(canvas.pixels.size(), 0);
    // Names are compared whole, because "LockAreaFill" is also the beginning of two of the others.
    // The spelling has to stay exactly as the fills log it.
    const struct {
        bool threshold, maskOnly;
        const char* fill;
    } cases[] = {{false, false, "LockAreaFill"},
                 {true, false, "LockMaskFillWithTreshold"},
                 {false, true, "LockAreaFillMaskOnly"},
                 {true, true, "LockAreaFillWithThresholdMaskOnly"}};
    for (const auto& c : cases) {
        Log::Clear();
        canvas.useThreshold = c.threshold;
        canvas.useMaskLayerOnly = c.maskOnly;
        canvas.CreateAreaLockMask(10, 10);
        EXPECT_EQ(Log::CountExact(c.fill), 1u) << c.fill;
        // A single log entry in total shows that no other fill ran besides the expected one.
        EXPECT_EQ(Log::Entries().size(), 1u) << c.fill;
        // A plain image: every lock fill takes the whole canvas.
        EXPECT_EQ(std::count_if(canvas.lockMaskPixels.begin(), canvas.lockMaskPixels.end(),
                                [](std::uint8_t b) { return b == 1; }),
                  256 * 256);
    }
}
