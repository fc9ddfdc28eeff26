// What the renderers put on screen: draw order, sprite placement, meshes, masks, sprite meshes.

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteMesh.h"
#include "engine/render/SpriteMeshInstance.h"
#include "engine/scene/Scene.h"

using namespace engine;
using namespace render_test;

namespace {

class RenderersTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The list runs from back to front: a layer named later is drawn over the ones before it.
        SortingLayers::Set({"Background", "Default", "Characters", "UI"});
    }
    void TearDown() override {
        // The layers are static state that outlives the fixture, so they are put back to the
        // single "Default" layer for the tests that follow.
        SortingLayers::Set({"Default"});
        RenderTest::TearDown();
    }
};

struct OrderCase {
    const char* name;
    const char* firstLayer;
    int firstOrder;
    const char* secondLayer;
    int secondOrder;
    Color32 expectedOnTop;  // first is red, second (later in the hierarchy) blue
};

// The cases fix the priority of the sort keys. With A in "Characters" at order -10 and B in
// "Default" at order 100, A still ends on top, so order only counts within one layer. With both
// equal, the object created later wins.
TEST_F(RenderersTest, OverlappingSpritesDrawInLayerThenOrderThenHierarchyOrder) {
    const OrderCase cases[] = {
        {"same layer and order: hierarchy decides", "Default", 0, "Default", 0, kBlue},
        {"higher order wins", "Default", 5, "Default", 1, kRed},
        {"higher layer beats order", "Characters", -10, "Default", 100, kRed},
        {"lower layer loses", "Background", 0, "Default", -5, kBlue},
        {"unknown layer sorts as Default", "NoSuchLayer", 1, "Default", 0, kRed},
        {"UI above all", "Default", 0, "UI", -1, kBlue},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The builder captures c by reference, so it has to run before this iteration ends.
        // LoadScene and Render below both come within the same iteration.
        E().Scenes().Register("Order", [&](engine::Scene& s) {
            auto& cam = s.CreateObject("Cam").AddComponent<Camera>();
            // AtWorld assumes 10 pixels per unit. The size is half the visible height, so 5 gives
            // 10 units over 100 pixels; another value would move every sample point.
            cam.orthographicSize = 5;
            auto& a = AddSprite(s, "A", SolidSprite(kRed));
            a.sortingLayerName = c.firstLayer;
            a.sortingOrder = c.firstOrder;
            // A covers x -0.5 to 0.5 and B covers -0.2 to 0.8. That makes 0.1 a point in the
            // overlap, -0.4 a point in A alone and 0.7 a point in B alone.
            auto& b = AddSprite(s, "B", SolidSprite(kBlue), {0.3f, 0});
            b.sortingLayerName = c.secondLayer;
            b.sortingOrder = c.secondOrder;
        });
        E().Scenes().LoadScene("Order");
        const FramePixels f = Render();
        EXPECT_PRED2(Near, AtWorld(f, 0.1f, 0), c.expectedOnTop) << Str(AtWorld(f, 0.1f, 0));
        EXPECT_PRED2(Near, AtWorld(f, -0.4f, 0), kRed);  // only A covers it
        EXPECT_PRED2(Near, AtWorld(f, 0.7f, 0), kBlue);  // only B
    }
}

// The child has no offset and so covers its parent exactly; green at the origin means that it was
// drawn second. The disabled blue sprite lies at the same spot and comes later still, so it would
// hide the green if it were drawn.
TEST_F(RenderersTest, ChildrenDrawAfterTheirParentAndHiddenRenderersDontDraw) {
    Scene([&](engine::Scene& s) {
        auto& parent = AddSprite(s, "Parent", SolidSprite(kRed));
        auto& child = parent.Owner().AddChild("Child");
        child.AddComponent<SpriteRenderer>().sprite = SolidSprite(kGreen);
        // A later root with a disabled renderer and one on an inactive object: neither shows.
        AddSprite(s, "Disabled", SolidSprite(kBlue)).SetEnabled(false);
        AddSprite(s, "Inactive", SolidSprite(kBlue), {3, 0}).Owner().SetActive(false);
    });
    const FramePixels f = Render();
    EXPECT_PRED2(Near, AtWorld(f, 0, 0), kGreen);
    EXPECT_PRED2(Near, AtWorld(f, 3, 0), kBackground);
    // The two are the parent and the child; the disabled and the inactive renderer are left out of
    // the count.
    EXPECT_EQ(Module().LastRendererCount(), 2);
}

// The pivot is a fraction of the sprite's rect, and that point is placed on the object. Each
// sprite is sampled once where it should be and once where a wrong pivot would put it.
TEST_F(RenderersTest, SpritePivotPlacesTheSpriteAroundTheObject) {
    Scene([&](engine::Scene& s) {
        // Pivot (0, 0) makes the sprite grow right and up from (-5, 0), over x -5 to -4 and y 0 to
        // 1. Pivot (1, 1) below makes the other grow left and down from (5, 0), over x 4 to 5 and
        // y -1 to 0.
        AddSprite(s, "BottomLeftPivot", SolidSprite(kRed, {0, 0}), {-5, 0});
        AddSprite(s, "TopRightPivot", SolidSprite(kGreen, {1, 1}), {5, 0});
        // A pivot outside the rect (as body-frame parts have): the sprite hangs 2 units above.
        AddSprite(s, "FarPivot", SolidSprite(kBlue, {0.5f, -2}), {0, 0});
    });
    const FramePixels f = Render();
    EXPECT_PRED2(Near, AtWorld(f, -4.5f, 0.5f), kRed);
    EXPECT_PRED2(Near, AtWorld(f, -5.5f, -0.5f), kBackground);
    EXPECT_PRED2(Near, AtWorld(f, 4.5f, -0.5f), kGreen);
    EXPECT_PRED2(Near, AtWorld(f, 5.5f, 0.5f), kBackground);
    EXPECT_PRED2(Near, AtWorld(f, 0, 2.5f), kBlue);
    EXPECT_PRED2(Near, AtWorld(f, 0, 0.5f), kBackground);
}

// The pivot sits on the left edge, so a horizontal flip moves the whole picture to the other side
// of the object. A flip about the sprite's own centre would leave it in place and only swap the
// colours.
TEST_F(RenderersTest, FlipsMirrorAboutThePivotAndColourTints) {
    // Left half red, right half green, 2 x 1 units, pivot at the left edge.
    auto t = SolidTexture(kRed, 20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x) t->SetPixel32(x, y, kGreen);
    t->Apply();
    auto sprite = Sprite::Create(t, {0, 0, 20, 10}, {0, 0.5f}, kPixelsPerUnit);
    SpriteRenderer* plain = nullptr;
    SpriteRenderer* flipped = nullptr;
    Scene([&](engine::Scene& s) {
        plain = &AddSprite(s, "Plain", sprite, {0, 2});
        flipped = &AddSprite(s, "Flipped", sprite, {0, -2});
        // Unflipped, red covers x 0 to 1 and green 1 to 2. Mirrored about x = 0, red covers -1 to
        // 0 and green -2 to -1.
        flipped->flipX = true;
    });
    FramePixels f = Render();
    EXPECT_PRED2(Near, AtWorld(f, 0.5f, 2), kRed);
    EXPECT_PRED2(Near, AtWorld(f, 1.5f, 2), kGreen);
    EXPECT_PRED2(Near, AtWorld(f, -0.5f, 2), kBackground);
    EXPECT_PRED2(Near, AtWorld(f, -0.5f, -2), kRed);  // mirrored to the left of the pivot
    EXPECT_PRED2(Near, AtWorld(f, -1.5f, -2), kGreen);
    EXPECT_PRED2(Near, AtWorld(f, 0.5f, -2), kBackground);

    plain->color = Color(1, 1, 1, 0.5f);  // half transparent over black
    flipped->flipX = false;
    // The pivot is at half the height and each column has one colour, so flipping vertically
    // changes nothing visible. The samples then show the sprite back on the right of its pivot.
    flipped->flipY = true;
    // The tint multiplies per channel. Red 255 * 0.5 gives about 128, while the green half has no
    // red to lose and stays as it was.
    flipped->color = Color(0.5f, 1, 1, 1);
    f = Render();
    // Half of 255 over black gives about 128, and alpha stays 255 on the opaque background. The
    // tolerance is 4 instead of 3 because blending adds rounding of its own.
    EXPECT_PRED3(NearWithin, AtWorld(f, 0.5f, 2), (Color32{128, 0, 0, 255}), 4);
    EXPECT_PRED2(Near, AtWorld(f, 0.5f, -2), (Color32{128, 0, 0, 255}));
    EXPECT_PRED2(Near, AtWorld(f, 1.5f, -2), kGreen);
}

// The parent's scale applies first, then its rotation, then its position. The part's (1, 0)
// becomes (2, 0), then (0, 2), then (2, 2), and the scaled sprite covers 1 to 3 on both axes.
TEST_F(RenderersTest, SpritesFollowRotationAndScaleOfTheirObject) {
    Scene([&](engine::Scene& s) {
        auto& holder = s.CreateObject("Holder");
        holder.GetTransform().SetLocalPosition({2, 0});
        holder.GetTransform().SetLocalRotation(90);
        holder.GetTransform().SetLocalScale({2, 2, 1});
        auto& part = holder.AddChild("Part");
        part.GetTransform().SetLocalPosition({1, 0});  // rotated: one unit up, scaled: two
        part.AddComponent<SpriteRenderer>().sprite = SolidSprite(kRed);
    });
    const FramePixels f = Render();
    EXPECT_PRED2(Near, AtWorld(f, 2, 2), kRed);
    EXPECT_PRED2(Near, AtWorld(f, 2.8f, 2.8f), kRed);  // 2 x 2 units now
    // Without the rotation the part would end up here, at 2 + 2 = 4 on the x axis.
    EXPECT_PRED2(Near, AtWorld(f, 4, 0), kBackground);
}

// Bottom half (rows 0..4, v < 0.5) red, top half blue.
TexturePtr BottomRedTopBlue() {
    auto t = SolidTexture(kRed, 10, 10);
    for (int y = 5; y < 10; ++y)
        for (int x = 0; x < 10; ++x) t->SetPixel32(x, y, kBlue);
    t->Apply();
    return t;
}

// The mesh comes from the MeshFilter on the same object, and its quad covers -2 to 2 on both axes.
// Red at y = -1 and blue at y = 1 show that the texture is not upside down.
TEST_F(RenderersTest, MeshRendererShowsItsTextureUprightTintedByTheMaterial) {
    auto material = std::make_shared<Material>("Unlit/Transparent");
    material->SetTexture("_MainTex", BottomRedTopBlue());
    MeshRenderer* renderer = nullptr;
    Scene([&](engine::Scene& s) {
        auto& o = s.CreateObject("Quad");
        o.AddComponent<MeshFilter>().mesh = Mesh::Quad({-2, -2, 4, 4});
        renderer = &o.AddComponent<MeshRenderer>();
        renderer->material = material;
    });
    FramePixels f = Render();
    EXPECT_PRED2(Near, AtWorld(f, 0, -1), kRed);
    EXPECT_PRED2(Near, AtWorld(f, 0, 1), kBlue);
    EXPECT_PRED2(Near, AtWorld(f, 0, 3), kBackground);

    // The renderer shares this material, so a change made between frames shows in the next one
    // without assigning it again. Blue 255 at half alpha over black gives about 128.
    material->color = Color(1, 1, 1, 0.5f);
    f = Render();
    EXPECT_PRED3(NearWithin, AtWorld(f, 0, 1), (Color32{0, 0, 128, 255}), 4);
}

TEST_F(RenderersTest, MeshRendererWithoutFilterOrWithBadTrianglesDrawsNothingAndSaysSo) {
    auto material = std::make_shared<Material>();
    material->SetTexture("_MainTex", SolidTexture(kRed));
    Scene([&](engine::Scene& s) {
        s.CreateObject("NoFilter").AddComponent<MeshRenderer>().material = material;
        auto& bad = s.CreateObject("Bad");
        auto mesh = Mesh::Quad({-1, -1, 2, 2});
        // Index 7 lies beyond the quad's four corners. The quad's own triangles are still valid,
        // yet the origin must stay background: one bad index keeps the whole mesh from being
        // drawn.
        mesh->triangles.push_back(7);
        mesh->triangles.push_back(0);
        mesh->triangles.push_back(1);
        bad.AddComponent<MeshFilter>().mesh = mesh;
        bad.AddComponent<MeshRenderer>().material = material;
    });
    const FramePixels f = Render();
    EXPECT_PRED2(Near, AtWorld(f, 0, 0), kBackground);
    EXPECT_TRUE(Log::Contains("triangles out of range"));
    Render();
    // Two frames met the same bad mesh, but the message is logged once and not per frame.
    EXPECT_EQ(Log::CountContaining("triangles out of range"), 1u);
}

TEST_F(RenderersTest, MaskedMaterialMultipliesAlphaByTheMask) {
    // Mask: left half opaque, right half transparent; the main texture is bottom red, top blue.
    auto mask = std::make_shared<Texture>(10, 10);
    // A new texture starts with all bytes zero, so only the columns painted here have any alpha.
    // Their colour is black, yet red and blue must come through undimmed: of the mask, only the
    // alpha counts.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x) mask->SetPixel32(x, y, {0, 0, 0, 255});
    mask->Apply();
    auto material = std::make_shared<Material>("Unlit/TransparentMasked");
    material->SetTexture("_MainTex", BottomRedTopBlue());
    material->SetTexture("_MaskTex", mask);
    Scene([&](engine::Scene& s) {
        auto& o = s.CreateObject("Masked");
        o.AddComponent<MeshFilter>().mesh = Mesh::Quad({-2, -2, 4, 4});
        o.AddComponent<MeshRenderer>().material = material;
    });
    FramePixels f = Render();
    EXPECT_PRED2(Near, AtWorld(f, -1, -1), kRed);
    EXPECT_PRED2(Near, AtWorld(f, -1, 1), kBlue);
    EXPECT_PRED2(Near, AtWorld(f, 1, -1), kBackground);
    EXPECT_PRED2(Near, AtWorld(f, 1, 1), kBackground);

    // Painting into the mask shows up the next frame.
    for (int y = 0; y < 10; ++y)
        for (int x = 5; x < 10; ++x) mask->SetPixel32(x, y, {0, 0, 0, 255});
    // Only the mask is applied again, while the main texture is unchanged. The masked picture
    // therefore has to follow changes in either texture.
    mask->Apply();
    f = Render();
    EXPECT_PRED2(Near, AtWorld(f, 1, 1), kBlue);
}

TEST_F(RenderersTest, SpriteMeshInstancesHangOnBonesAndDrawTheirOwnMesh) {
    // Ten pixels at 5 per unit make 2 units, so with this pivot the sprite covers x -1 to 1 and y
    // 0 to 2. The mesh is given no texture coordinates, so they must follow from where its
    // vertices lie in the sprite.
    auto sprite = Sprite::Create(BottomRedTopBlue(), {0, 0, 10, 10}, {0.5f, 0},
                                 kPixelsPerUnit / 2);  // 2 x 2 units
    // A triangle covering the left half of the sprite (local units, pivot at the bottom centre).
    auto mesh = SpriteMesh::Create(sprite, {{-1, 0}, {-1, 2}, {0, 2}, {0, 0}}, {0, 1, 2, 0, 2, 3});
    SceneObject* bone = nullptr;
    SpriteMeshInstance* part = nullptr;
    Scene([&](engine::Scene& s) {
        auto& rig = s.CreateObject("Rig");
        bone = &rig.AddChild("Bone");
        part = &bone->AddChild("Part").AddComponent<SpriteMeshInstance>();
        part->spriteMesh = mesh;
        // The green cover has order 100, but in "Default". "Characters" comes later in the layer
        // list, so the part is drawn over it whatever the orders are.
        part->sortingLayerName = "Characters";
        // Something in the Default layer above the part in the hierarchy order: the part's
        // layer puts it on top all the same.
        AddSprite(s, "Cover", SolidSprite(kGreen), {-0.5f, 0.5f}).sortingOrder = 100;
    });
    FramePixels f = Render();
    EXPECT_PRED2(Near, AtWorld(f, -0.5f, 0.5f), kRed);
    EXPECT_PRED2(Near, AtWorld(f, -0.5f, 1.5f), kBlue);
    EXPECT_PRED2(Near, AtWorld(f, 0.5f, 0.5f), kBackground);  // the right half is not in the mesh

    // Only the bone moves, and the part follows as its child. It now covers x 4 to 5 and y -3 to
    // -1, so (4.5, -2.5) falls in its red lower half.
    bone->GetTransform().SetLocalPosition({5, -3});
    part->color = Color(1, 1, 1, 0.5f);
    f = Render();
    EXPECT_PRED3(NearWithin, AtWorld(f, 4.5f, -2.5f), (Color32{128, 0, 0, 255}), 4);
    // The part was here a frame ago. The cover ends at y = 1, so nothing is left at 1.5.
    EXPECT_PRED2(Near, AtWorld(f, -0.5f, 1.5f), kBackground);
}

TEST_F(RenderersTest, SpriteMeshWithListsThatDontFitFallsBackToTheQuad) {
    auto sprite = SolidSprite(kRed);
    // Two vertices come with one texture coordinate, and the triangle refers to a third vertex.
    // Create logs this and returns the sprite's plain quad, with 4 vertices and 6 indices, instead
    // of failing.
    auto mesh = SpriteMesh::Create(sprite, {{0, 0}, {1, 0}}, {{0, 0}}, {0, 1, 2});
    EXPECT_TRUE(Log::Contains("don't fit together"));
    EXPECT_EQ(mesh->Vertices().size(), 4u);
    EXPECT_EQ(mesh->Triangles().size(), 6u);
    // The third corner is the top right one. The sprite spans its whole texture, so its coordinate
    // there is (1, 1).
    EXPECT_EQ(SpriteMesh::FromSprite(sprite)->Uv()[2], (Vec2{1, 1}));
}

// Draws a red full-screen quad clipped to a world rectangle, and an additive green one.
class ClipAndBlendRenderer : public BehaviourOf<ClipAndBlendRenderer, Renderer> {
public:
    // Neither state has a texture, so the quads show their vertex colour alone. The corners are
    // world positions and ignore the object's transform.
    void Draw(DrawList& out) override {
        DrawList::State clip;
        clip.clipped = true;
        // The rectangle is x, y, width and height in world units, so it covers x -2 to 2 and y -1
        // to 1.
        clip.clipWorld = {-2, -1, 4, 2};
        const Vec2 all[4] = {{-10, -5}, {-10, 5}, {10, 5}, {10, -5}};
        out.AddQuad(clip, all, {0, 0, 1, 1}, {255, 0, 0, 255});
        DrawList::State add;
        add.blend = BlendMode::Additive;
        const Vec2 right[4] = {{0, -5}, {0, 5}, {10, 5}, {10, -5}};
        out.AddQuad(add, right, {0, 0, 1, 1}, {0, 255, 0, 255});
    }
};

TEST_F(RenderersTest, ClipRectanglesAndAdditiveBlendingApplyPerBatch) {
    Scene([](engine::Scene& s) { s.CreateObject("Drawer").AddComponent<ClipAndBlendRenderer>(); });
    const FramePixels f = Render();
    EXPECT_PRED2(Near, AtWorld(f, -1, 0), kRed);
    EXPECT_PRED2(Near, AtWorld(f, -3, 0), kBackground);
    EXPECT_PRED2(Near, AtWorld(f, -1, 2), kBackground);
    EXPECT_PRED2(Near, AtWorld(f, 1, 0), (Color32{255, 255, 0, 255}));  // red + green
    // This point is outside the red quad's clip rectangle. Green here shows that the clip ended
    // with its own batch.
    EXPECT_PRED2(Near, AtWorld(f, 5, 0), kGreen);
    EXPECT_EQ(Module().Backend().LastDrawCalls(), 2);
}

// The scene is loaded directly because the fixture's Scene helper would add a camera. The frame is
// still cleared and readable, the sprite is not drawn, and two frames leave one log entry.
TEST_F(RenderersTest, WithoutACameraTheScreenIsClearedAndThatIsLoggedOnce) {
    LoadScene("NoCamera", [&](engine::Scene& s) { AddSprite(s, "A", SolidSprite(kRed)); });
    FramePixels f = Render();
    ASSERT_FALSE(f.Empty());
    EXPECT_PRED2(Near, AtWorld(f, 0, 0), (Color32{0, 0, 0, 255}));
    Render();
    EXPECT_EQ(Log::CountContaining("No camera"), 1u);
}

// Ten neighbours in draw order with the same texture and state merge into one batch. The blue
// sprite brings another texture and starts the second, and each batch costs one draw call.
TEST_F(RenderersTest, SpritesOfOneTextureShareOneBatch) {
    auto sprite = SolidSprite(kRed);
    Scene([&](engine::Scene& s) {
        for (int i = 0; i < 10; ++i) AddSprite(s, "S" + std::to_string(i), sprite, {i - 5.0f, 0});
        AddSprite(s, "Other", SolidSprite(kBlue), {0, 3});
    });
    Render();
    EXPECT_EQ(Module().LastDrawList().Batches().size(), 2u);
    EXPECT_EQ(Module().Backend().LastDrawCalls(), 2);
}

}  // namespace

namespace {

// The tagged camera wins although it comes last in the hierarchy. The disabled one is created
// first, so the fallback has to skip it to reach "First".
TEST_F(RenderersTest, TheMainCameraIsTheTaggedOneElseTheFirstActive) {
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    LoadScene("Cams", [&](engine::Scene& s) {
        s.CreateObject("Off").AddComponent<Camera>().SetEnabled(false);
        first = &s.CreateObject("First").AddComponent<Camera>();
        auto& holder = s.CreateObject("Holder");
        auto& t = holder.AddChild("Tagged");
        t.SetTag("MainCamera");
        tagged = &t.AddComponent<Camera>();
    });
    EXPECT_EQ(Camera::Main(), tagged);
    // The parent is switched off, not the camera's own object, so activity has to be judged
    // through the hierarchy. No frame runs before the next check, which means Main can't wait for
    // one to notice.
    tagged->Owner().Parent()->SetActive(false);
    EXPECT_EQ(Camera::Main(), first);
}

}  // namespace
