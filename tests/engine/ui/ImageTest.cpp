// Image and raw image geometry: simple, nine-slice and filled (radial, horizontal, vertical)
// meshes in local space, and what Draw hands the draw list.

#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransformUtility.h"

using namespace engine;
using namespace ui_test;

namespace {

// Checks the geometry of image meshes mostly by area and by which points they cover, so a test
// need not know how a shape is cut into triangles. MakeImage puts one image in a scene, the test
// sets its public fields, and Mesh asks it for fresh local-space geometry without running a frame.
// Area and Covers then measure the result through TriangleArea. The last test goes through Draw
// instead and reads batches, clip rectangle and world vertices from a DrawList, which has to be
// cleared between draws.
SpritePtr MakeSprite(int w, int h, float border = 0) {
    auto t = std::make_shared<Texture>(w, h);
    auto s = Sprite::Create(t, {0, 0, static_cast<float>(w), static_cast<float>(h)}, {0.5f, 0.5f});
    for (float& b : s->border) b = border;
    return s;
}

// Half the cross product of two edges; fabs drops the sign, so either winding gives the same area.
// For (0,0), (0,50), (100,50) the product is -5000 and the area 2500.
double TriangleArea(Vec2 a, Vec2 b, Vec2 c) {
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
}

// Overlapping triangles count twice, so an expected area also rules out overlaps in a mesh that
// covers the right shape. Writing the bound as i + 2 keeps an empty index list from wrapping the
// unsigned size.
double Area(const UiMesh& m) {
    double area = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        area +=
            TriangleArea(m.vertices[m.indices[i]].position, m.vertices[m.indices[i + 1]].position,
                         m.vertices[m.indices[i + 2]].position);
    return area;
}

// The point splits the triangle into three. Their areas add up to the whole only when it lies
// inside or on an edge; outside, the sum is larger. Without the total > 0 test, a triangle
// collapsed to a line would claim the points along it.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    const double total = TriangleArea(a, b, c);
    return total > 0 && std::fabs(TriangleArea(p, b, c) + TriangleArea(a, p, c) +
                                  TriangleArea(a, b, p) - total) < 1e-3;
}

// Points on an edge count as covered, so tests pick points clearly to one side of a boundary.
bool Covers(const UiMesh& m, Vec2 p) {
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        if (InTriangle(p, m.vertices[m.indices[i]].position, m.vertices[m.indices[i + 1]].position,
                       m.vertices[m.indices[i + 2]].position))
            return true;
    return false;
}

class ImageTest : public UiTest {
protected:
    // A 200 x 100 image centred on the canvas.
    Image& MakeImage() {
        // The callback returns nothing, so the image is found again by its object name; tests that
        // resize the rect use the same name.
        UiScene([](Scene&, SceneObject& canvas) {
            CreateUiObject(canvas, "Image", {200, 100}).AddComponent<Image>();
        });
        return *CanvasObject().Find("Image")->GetComponent<Image>();
    }
    // The mesh starts empty on each call, so results from earlier settings cannot add to it.
    UiMesh Mesh(Image& image) {
        UiMesh m;
        image.PopulateMesh(m, {255, 255, 255, 255});
        return m;
    }
};

struct RadialCase {
    const char* name;
    float amount;
    Image::Origin360 origin;
    bool clockwise;
    double area;  // fraction of the rect
    Vec2 inside;  // local points (rect is -100..100 x -50..50)
    Vec2 outside;
};

TEST_F(ImageTest, RadialFillCoversTheSweptPartOfTheRect) {
    Image& image = MakeImage();
    image.type = Image::Type::Filled;
    image.fillMethod = Image::FillMethod::Radial360;
    // Amounts are fractions of the rect's area, not of a true angle. An eighth from the bottom
    // reaches the corner (-100,-50), giving a triangle of 2500, which is 0.125 of 20000. A true 45
    // degrees would stop at (-50,-50) and miss the inside point (-60,-45). The full case has to
    // take its outside point from beyond the rect.
    const RadialCase cases[] = {
        {"a quarter from the top, clockwise: the top-right quarter",
         0.25f,
         Image::Origin360::Top,
         true,
         0.25,
         {50, 25},
         {-50, 25}},
        {"a quarter from the top, counter-clockwise: the top-left quarter",
         0.25f,
         Image::Origin360::Top,
         false,
         0.25,
         {-50, 25},
         {50, 25}},
        {"an eighth from the bottom, clockwise: up to the bottom-left corner",
         0.125f,
         Image::Origin360::Bottom,
         true,
         0.125,
         {-60, -45},
         {-95, 0}},
        {"three quarters from the right, clockwise",
         0.75f,
         Image::Origin360::Right,
         true,
         0.75,
         {-50, 25},
         {50, 25}},
        {"half from the left, clockwise: the top half",
         0.5f,
         Image::Origin360::Left,
         true,
         0.5,
         {0, 40},
         {0, -40}},
        {"full", 1.0f, Image::Origin360::Top, true, 1.0, {-99, -49}, {101, 0}},
    };
    for (const RadialCase& c : cases) {
        SCOPED_TRACE(c.name);
        image.fillAmount = c.amount;
        // The origin is a plain int read according to the fill method, hence the cast from the
        // matching enum.
        image.fillOrigin = static_cast<int>(c.origin);
        image.fillClockwise = c.clockwise;
        const UiMesh m = Mesh(image);
        // The area proves how much is filled, the two points prove where; a sweep in the wrong
        // direction would pass the area check alone.
        EXPECT_NEAR(Area(m), c.area * 200 * 100, 1);
        EXPECT_TRUE(Covers(m, c.inside));
        EXPECT_FALSE(Covers(m, c.outside));
    }
    // Nothing at 0 (and for a fill that is not a number).
    image.fillAmount = 0;
    EXPECT_TRUE(Mesh(image).Empty());
    // A NaN compares false with everything, so a plain "amount <= 0" test would let it through.
    image.fillAmount = std::nanf("");
    EXPECT_TRUE(Mesh(image).Empty());
}

// The corner needs a vertex of its own: a straight edge from (0,50) to (100,0) would cut it off.
// Method and direction are not set here, so the expected points also rely on the defaults being a
// clockwise radial sweep.
TEST_F(ImageTest, RadialQuarterHasTheCentreTheEdgeMidpointsAndTheCornerAsVertices) {
    Image& image = MakeImage();
    image.sprite = MakeSprite(64, 64);
    image.type = Image::Type::Filled;
    image.fillOrigin = static_cast<int>(Image::Origin360::Top);
    image.fillAmount = 0.25f;
    const UiMesh m = Mesh(image);
    ASSERT_EQ(m.vertices.size(), 4u);
    ExpectNear(m.vertices[0].position, {0, 0});
    ExpectNear(m.vertices[1].position, {0, 50});
    ExpectNear(m.vertices[2].position, {100, 50});
    ExpectNear(m.vertices[3].position, {100, 0});
    // Texture coordinates follow the same fractions of the sprite.
    ExpectNear(m.vertices[0].uv, {0.5f, 0.5f});
    ExpectNear(m.vertices[2].uv, {1, 1});
}

TEST_F(ImageTest, LinearFillsGrowFromTheirOrigin) {
    Image& image = MakeImage();
    image.type = Image::Type::Filled;
    image.fillAmount = 0.3f;
    image.fillMethod = Image::FillMethod::Horizontal;
    image.fillOrigin = static_cast<int>(Image::OriginHorizontal::Right);
    UiMesh m = Mesh(image);
    // The filled strip is 60 wide and runs from x = 40 to 100, so 90 is in it and 30 is not.
    EXPECT_NEAR(Area(m), 0.3 * 20000, 1);
    EXPECT_TRUE(Covers(m, {90, 0}));
    EXPECT_FALSE(Covers(m, {30, 0}));
    image.fillMethod = Image::FillMethod::Vertical;
    // The origin has to change together with the method, as both share one int. The strip is now
    // 30 high, from y = -50 to -20.
    image.fillOrigin = static_cast<int>(Image::OriginVertical::Bottom);
    m = Mesh(image);
    EXPECT_TRUE(Covers(m, {0, -45}));
    EXPECT_FALSE(Covers(m, {0, 0}));
}

TEST_F(ImageTest, SlicedKeepsBordersAtTheirSizeAndStretchesTheMiddle) {
    Image& image = MakeImage();
    image.sprite = MakeSprite(30, 30, 10);
    image.type = Image::Type::Sliced;
    UiMesh m = Mesh(image);
    // Each quad has its own four vertices, so shared edges appear several times until distinct
    // merges them.
    ASSERT_EQ(m.vertices.size(), 9u * 4);
    // Column and row edges of the nine quads.
    std::vector<float> xs, ys, us, vs;
    for (const Vertex& v : m.vertices) {
        xs.push_back(v.position.x), ys.push_back(v.position.y);
        us.push_back(v.uv.x), vs.push_back(v.uv.y);
    }
    // Sorting comes first because std::unique merges only neighbours. The vector is taken by
    // value, leaving the caller's list in order.
    auto distinct = [](std::vector<float> v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end(),
                            [](float a, float b) { return std::fabs(a - b) < 1e-4f; }),
                v.end());
        return v;
    };
    EXPECT_EQ(distinct(xs), (std::vector<float>{-100, -90, 90, 100}));
    EXPECT_EQ(distinct(ys), (std::vector<float>{-50, -40, 40, 50}));
    const auto u = distinct(us);
    ASSERT_EQ(u.size(), 4u);
    EXPECT_NEAR(u[1], 1 / 3.0f, 1e-5);
    EXPECT_NEAR(u[2], 2 / 3.0f, 1e-5);
    EXPECT_EQ(distinct(vs).size(), 4u);
    // Without the middle: eight quads, the centre is a hole.
    image.fillCenter = false;
    m = Mesh(image);
    EXPECT_EQ(m.vertices.size(), 8u * 4);
    EXPECT_FALSE(Covers(m, {0, 0}));
    EXPECT_TRUE(Covers(m, {-95, 0}));
    // A rect narrower than both borders shrinks them in proportion.
    CanvasObject().Find("Image")->GetRectTransform()->SetSizeDelta({10, 100});
    float b[4];
    image.AdjustedBorders(CanvasObject().Find("Image")->GetRectTransform()->GetRect(), b);
    // Entries 0 and 2 are the horizontal pair. They want 20 units of a width of 10, so both are
    // halved to 5; the height of 100 has room, and entry 1 stays at 10.
    EXPECT_NEAR(b[0], 5, 1e-5);
    EXPECT_NEAR(b[2], 5, 1e-5);
    EXPECT_NEAR(b[1], 10, 1e-5);
    // Sprites at 50 pixels per unit have borders twice as wide in canvas units.
    auto coarse =
        Sprite::Create(std::make_shared<Texture>(30, 30), {0, 0, 30, 30}, {0.5f, 0.5f}, 50);
    for (float& border : coarse->border) border = 10;
    image.sprite = coarse;
    // This rect has room for two borders of 20, so the shrinking tested above plays no part.
    image.AdjustedBorders({0, 0, 200, 100}, b);
    EXPECT_NEAR(b[0], 20, 1e-5);
}

TEST_F(ImageTest, PreserveAspectFitsTheSpriteInsideTheRect) {
    Image& image = MakeImage();
    image.sprite = MakeSprite(50, 50);
    image.preserveAspect = true;
    const UiMesh m = Mesh(image);
    // The square sprite grows by the smaller of 200/50 and 100/50, giving 100 x 100 from x = -50
    // to 50.
    EXPECT_NEAR(Area(m), 100 * 100, 1);
    EXPECT_TRUE(Covers(m, {45, 0}));
    EXPECT_FALSE(Covers(m, {55, 0}));
    image.SetNativeSize();
    ExpectNear(CanvasObject().Find("Image")->GetRectTransform()->Size(), {50, 50});
}

TEST_F(ImageTest, DrawPutsWorldTrianglesWithTheColourTextureAndClipIntoTheList) {
    UiScene([](Scene&, SceneObject& canvas) {
        SceneObject& view = CreateUiObject(canvas, "View", {100, 100});
        view.AddComponent<RectMask2D>();
        SceneObject& o = CreateUiObject(view, "Image", {200, 100}, {50, 0});
        auto& image = o.AddComponent<Image>();
        image.color = {1, 0, 0, 0.5f};
        CreateUiObject(canvas, "Raw", {10, 10}).AddComponent<RawImage>().texture =
            std::make_shared<Texture>(4, 4);
    });
    E().Frame();
    auto* image = CanvasObject().Find("View/Image")->GetComponent<Image>();
    DrawList list;
    image->Draw(list);
    ASSERT_EQ(list.Batches().size(), 1u);
    const DrawBatch& batch = list.Batches()[0];
    EXPECT_EQ(batch.texture, nullptr);  // no sprite: a plain quad
    EXPECT_TRUE(batch.clipped);
    const Rect view = RectTransformUtility::WorldRect(*CanvasObject().Find("View"));
    EXPECT_EQ(batch.clipWorld, view);
    // The quad's world corners are the rect's.
    const auto corners = CanvasObject().Find("View/Image")->GetRectTransform()->GetWorldCorners();
    ExpectNear(list.Vertices()[0].position, corners[0].xy(), 1e-5f);
    ExpectNear(list.Vertices()[2].position, corners[2].xy(), 1e-5f);
    // Half alpha is 127.5 of 255 and rounds up to 128.
    EXPECT_EQ(list.Vertices()[0].color, (Color32{255, 0, 0, 128}));

    // Moved wholly out of the mask: nothing drawn.
    CanvasObject().Find("View/Image")->GetRectTransform()->SetAnchoredPosition({500, 0});
    list.Clear();
    // The image now spans 400 to 600 in the view's space, against the mask's -50 to 50. No frame
    // runs in between, so Draw itself has to notice the move.
    image->Draw(list);
    EXPECT_TRUE(list.Batches().empty());

    auto* raw = CanvasObject().Find("Raw")->GetComponent<RawImage>();
    // The left edge is at u = 0.5 and the width is 0.5, so the quad shows the texture's right
    // half, with u from 0.5 to 1.
    raw->uvRect = {0.5f, 0, 0.5f, 1};
    list.Clear();
    raw->Draw(list);
    ASSERT_EQ(list.Batches().size(), 1u);
    EXPECT_EQ(list.Batches()[0].texture, raw->texture.get());
    // This object hangs directly on the canvas, beside the view, so the mask does not apply to it.
    EXPECT_FALSE(list.Batches()[0].clipped);
    ExpectNear(list.Vertices()[0].uv, {0.5f, 0});
    ExpectNear(list.Vertices()[2].uv, {1, 1});
}

}  // namespace
