// Canvas fitting to the screen and camera, screen <-> reference conversions, nested rects, and
// the sorting graphics take from their canvas.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"

using namespace engine;
using namespace ui_test;

namespace {

// Checks how a canvas is scaled and placed to fill the camera's view, and how points convert
// between screen, reference, canvas and world coordinates. Tests set a screen size, build a scene,
// run a frame so the canvas is fitted, and then compare rect corners with the camera's view or
// with hand-computed reference points. The reference height is 1080 units, and the width follows
// the screen's shape. Further tests cover the sorting that images take from their canvas, and
// scenes where the camera is absent or created after the canvas.
class CanvasTest : public UiTest {};

struct ScreenCase {
    int width, height;
};

TEST_F(CanvasTest, AFullScreenRectCoversExactlyTheCameraViewAtEveryScreenSize) {
    // One scene serves all the sizes, so each later case also checks that an already fitted canvas
    // is fitted again.
    UiScene([](Scene&, SceneObject& canvas) { Stretch(CreateUiObject(canvas, "Full")); });
    // Landscape reference, a wide phone, a 4:3 tablet; the last one also moves the camera.
    const ScreenCase cases[] = {{1920, 1080}, {2340, 1080}, {1024, 768}, {800, 600}};
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        E().GetPlatform().SetScreenSize(c.width, c.height);
        // The width marks the last case; moving the camera and changing its size shows that the
        // canvas follows the camera and not just the screen.
        if (c.width == 800) {
            TheCamera().GetTransform().SetLocalPosition({3, -2, -10});
            TheCamera().orthographicSize = 4;
        }
        E().Frame();
        // Height alone sets the scale: 1024 x 768 gives 768 / 1080, about 0.711, and a canvas of
        // 1440 x 1080 units.
        const float s = c.height / 1080.0f;
        EXPECT_NEAR(TheCanvas().ScaleFactor(), s, 1e-6);
        ExpectNear(TheCanvas().CanvasSize(), {1080.0f * c.width / c.height, 1080}, 1e-2f);
        const Rect view = TheCamera().ViewRect();
        const auto corners = CanvasObject().Find("Full")->GetRectTransform()->GetWorldCorners();
        // Corner 0 is the bottom-left and corner 2 the top-right, matching the view's min and max.
        ExpectNear(corners[0].xy(), view.min(), 1e-4f);
        ExpectNear(corners[2].xy(), view.max(), 1e-4f);
        // World <-> screen through the camera lands on the screen's corners.
        ExpectNear(TheCamera().WorldToScreenPoint(corners[2]).xy(),
                   {static_cast<float>(c.width), static_cast<float>(c.height)}, 1e-2f);
        // The canvas sits in front of the camera.
        EXPECT_NEAR(CanvasObject().GetTransform().Position().z,
                    TheCamera().GetTransform().Position().z + TheCanvas().planeDistance, 1e-4);
    }
}

TEST_F(CanvasTest, ScreenAndReferenceCoordinatesConvertBothWays) {
    // The scale is 1200 / 1080, so the screen point (600, 300) is (540, 270) in reference units.
    E().GetPlatform().SetScreenSize(2400, 1200);
    UiScene();
    E().Frame();
    const Vec2 screen{600, 300};
    ExpectNear(Canvas::ScreenToReference(screen), {540, 270});
    ExpectNear(Canvas::ReferenceToScreen({540, 270}), screen);
    ExpectNear(TheCanvas().ScreenToCanvasPoint(screen), {540, 270}, 1e-2f);
    ExpectNear(TheCanvas().CanvasPointToScreen({540, 270}), screen, 1e-2f);
    // The world point under a screen point is the camera's.
    const Vec3 world = TheCanvas().ScreenToWorldPoint(screen);
    ExpectNear(world.xy(), TheCamera().ScreenToWorldPoint({600, 300, 0}).xy(), 1e-4f);
    // Takes the world point back to the screen, closing the round trip.
    ExpectNear(TheCanvas().WorldToScreenPoint(world), screen, 1e-2f);
}

TEST_F(CanvasTest, NestedRectsFollowAnchorsAndPivots) {
    UiScene([](Scene&, SceneObject& canvas) {
        // A 400 x 300 panel in the top-right corner, 20 units in from both edges.
        SceneObject& panel = CreateUiObject(canvas, "Panel", {400, 300});
        RectTransform& p = *panel.GetRectTransform();
        p.SetAnchors({1, 1}, {1, 1});
        p.SetPivot({1, 1});
        // Anchor and pivot are both the top-right corner, so the offset moves that corner from
        // (1920, 1080) to (1900, 1060).
        p.SetAnchoredPosition({-20, -20});
        // Stretched inside the panel with 10-unit margins.
        SceneObject& inner = CreateUiObject(panel, "Inner");
        RectTransform& i = *inner.GetRectTransform();
        i.SetAnchors({0, 0}, {1, 1});
        // With the anchors stretched, the offsets are margins from the parent's edges: 400 x 300
        // less 10 on each side leaves 380 x 280.
        i.SetOffsetMin({10, 10});
        i.SetOffsetMax({-10, -10});
        // 50 x 50 at the inner rect's bottom-left, pivot at its own bottom-left, scaled 2x.
        SceneObject& dot = CreateUiObject(inner, "Dot", {50, 50});
        RectTransform& d = *dot.GetRectTransform();
        d.SetAnchors({0, 0}, {0, 0});
        // Scaling happens around the pivot, so the bottom-left corner stays put and the dot grows
        // up and to the right.
        d.SetPivot({0, 0});
        d.SetAnchoredPosition({5, 5});
        dot.GetTransform().SetLocalScale({2, 2, 1});
    });
    E().Frame();
    // Goes from world to screen to reference units, so the expected values can be worked out from
    // the layout numbers alone.
    auto refCorner = [&](const char* path, int corner) {
        const Vec3 world = CanvasObject().Find(path)->GetRectTransform()->GetWorldCorners()[corner];
        return Canvas::ScreenToReference(TheCanvas().WorldToScreenPoint(world));
    };
    ExpectNear(refCorner("Panel", 2), {1900, 1060}, 1e-2f);
    // The top-right corner less the panel's size: 1900 - 400 and 1060 - 300.
    ExpectNear(refCorner("Panel", 0), {1500, 760}, 1e-2f);
    ExpectNear(refCorner("Panel/Inner", 0), {1510, 770}, 1e-2f);
    ExpectNear(refCorner("Panel/Inner", 2), {1890, 1050}, 1e-2f);
    ExpectNear(CanvasObject().Find("Panel/Inner")->GetRectTransform()->Size(), {380, 280});
    // The inner corner (1510, 770) plus the dot's offset of 5 each way.
    ExpectNear(refCorner("Panel/Inner/Dot", 0), {1515, 775}, 1e-2f);
    // 50 units at scale 2 put the far corner 100 units away.
    ExpectNear(refCorner("Panel/Inner/Dot", 2), {1615, 875}, 1e-2f);
}

TEST_F(CanvasTest, GraphicsSortByTheirCanvasAndNestedCanvasesCanOverride) {
    // The layer list is shared by the whole process, so it is put back at the end of the test.
    SortingLayers::Set({"Default", "UI"});
    UiScene([](Scene&, SceneObject& canvas) {
        auto& c = *canvas.GetComponent<Canvas>();
        c.sortingLayerName = "UI";
        c.sortingOrder = 3;
        CreateUiObject(canvas, "Plain").AddComponent<Image>();
        SceneObject& nested = CreateUiObject(canvas, "Nested");
        // Added without overrideSorting, so images below it should still take layer UI and order 3
        // from the outer canvas.
        nested.AddComponent<Canvas>();
        CreateUiObject(nested, "Inherits").AddComponent<Image>();
        SceneObject& over = CreateUiObject(canvas, "Override");
        auto& oc = over.AddComponent<Canvas>();
        // The layer and order set next count only because of this flag.
        oc.overrideSorting = true;
        oc.sortingLayerName = "Default";
        oc.sortingOrder = 9;
        CreateUiObject(over, "Own").AddComponent<Image>();
    });
    E().Frame();
    auto* plain = CanvasObject().Find("Plain")->GetComponent<Image>();
    auto* inherits = CanvasObject().Find("Nested/Inherits")->GetComponent<Image>();
    auto* own = CanvasObject().Find("Override/Own")->GetComponent<Image>();
    EXPECT_EQ(plain->SortingLayerIndex(), SortingLayers::Index("UI"));
    EXPECT_EQ(plain->SortingOrder(), 3);
    EXPECT_EQ(inherits->SortingLayerIndex(), SortingLayers::Index("UI"));
    EXPECT_EQ(inherits->SortingOrder(), 3);
    EXPECT_EQ(own->SortingLayerIndex(), SortingLayers::Index("Default"));
    EXPECT_EQ(own->SortingOrder(), 9);
    // A nested canvas is not fitted to the camera: it keeps its place in the parent.
    EXPECT_NEAR(CanvasObject().Find("Nested")->GetTransform().LocalScale().x, 1, 1e-6);
    // The checks above are EXPECTs, which do not end the test on failure, so this line is still
    // reached.
    SortingLayers::Set({"Default"});
}

TEST_F(CanvasTest, ACanvasWithoutACameraIsPlacedAtTheOriginAndSaysSo) {
    // The scene is built by hand here because it must have no camera.
    LoadScene("NoCamera", [](Scene& s) { CreateCanvas(s); });
    E().Frame();
    EXPECT_TRUE(Log::Contains("No camera shows the canvas Canvas"));
    const Canvas& canvas = *E().Scenes().ActiveScene()->Find("Canvas")->GetComponent<Canvas>();
    // With no camera to fit, 1080 reference units span 10.8 world units, a scale of 0.01.
    EXPECT_NEAR(canvas.GetTransform().LossyScale().x, 10.8f / 1080, 1e-7);
    // The conversion still works without a camera, and at this screen size it leaves the point
    // unchanged.
    ExpectNear(canvas.ScreenToCanvasPoint({960, 540}), {960, 540}, 1e-2f);
}

}  // namespace

namespace {

TEST_F(CanvasTest, ACanvasBuiltBeforeItsCameraFitsAtTheFirstFrameWithoutComplaint) {
    E().GetPlatform().SetScreenSize(2400, 1080);
    LoadScene("CanvasFirst", [](Scene& s) {
        // The canvas exists before the camera does, so the warning must not be given while the
        // scene is still being built.
        Stretch(CreateUiObject(CreateCanvas(s), "Full"));
        auto& cam = s.CreateObject("Main Camera");
        cam.GetTransform().SetLocalPosition({1, 2, -10});
        cam.AddComponent<Camera>();
    });
    E().Frame();
    EXPECT_FALSE(Log::Contains("No camera shows the canvas"));
    const auto corners = CanvasObject().Find("Full")->GetRectTransform()->GetWorldCorners();
    // The camera is off the origin, so matching its view shows the canvas really found it and did
    // not fall back to the placement used without a camera.
    ExpectNear(corners[0].xy(), TheCamera().ViewRect().min(), 1e-4f);
    ExpectNear(corners[2].xy(), TheCamera().ViewRect().max(), 1e-4f);
}

}  // namespace
