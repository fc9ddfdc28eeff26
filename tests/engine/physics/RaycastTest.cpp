// Ray tests against mesh colliders: the canvas quad under the orthographic camera, nearest
// hits, masks, switched-off colliders and rays in any direction.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// Most tests place the camera at z = -10 and aim rays through world points, so a hit's distance is
// simply 10 plus the z of the surface. The later ones give origin and direction by hand and need
// no camera.
class RaycastTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallPhysicsModule(E());
    }

    // Camera at z = -10 looking along +z, a unit quad (uv 0..1) under `parent`.
    Scene& BuildCanvas(Vec3 parentPosition, float parentRotation, Vec3 parentScale) {
        // The placement is captured by value. Each call loads a new scene, so a test can call this
        // in a loop with different parents.
        return LoadScene("Canvas", [=](Scene& s) {
            auto& cam = s.CreateObject("Main Camera");
            // The tag is not required by the helper below: other tests here use an untagged camera
            // and Camera::Main() still returns it.
            cam.SetTag("MainCamera");
            cam.GetTransform().SetLocalPosition({0, 0, -10});
            cam.AddComponent<Camera>();
            auto& parent = s.CreateObject("Holder");
            parent.GetTransform().SetLocalPosition(parentPosition);
            parent.GetTransform().SetLocalRotation(parentRotation);
            parent.GetTransform().SetLocalScale(parentScale);
            auto& quad = parent.AddChild("Quad");
            // The mesh goes on the filter and the collider's own mesh is left unset, so these
            // cases also exercise the fallback to the filter's mesh.
            quad.AddComponent<MeshFilter>().mesh = Mesh::Quad({-0.5f, -0.5f, 1, 1});
            quad.AddComponent<MeshCollider>();
        });
    }

    static SceneObject& AddQuad(Scene& s, const std::string& name, Vec3 position, Vec2 size) {
        auto& o = s.CreateObject(name);
        o.GetTransform().SetLocalPosition(position);
        // Sets the collider's own mesh, so no filter is needed. The rectangle starts at minus half
        // the size, which centres the quad on its position.
        o.AddComponent<MeshCollider>().sharedMesh =
            Mesh::Quad({-size.x / 2, -size.y / 2, size.x, size.y});
        return o;
    }

    // Goes from world to screen and back to a ray, so a mistake in either camera conversion shows
    // up as a wrong hit. The scene must already have a camera, as the pointer is not checked.
    static Ray Through(Vec2 world) {
        const Camera* cam = Camera::Main();
        const Vec3 screen = cam->WorldToScreenPoint({world.x, world.y, 0});
        return cam->ScreenPointToRay(screen.xy());
    }
};

struct UvCase {
    const char* name;
    Vec3 position;
    float rotation;
    Vec3 scale;
    Vec2 world;  // where the ray meets the plane
    Vec2 uv;     // expected texture coordinate
};

// Undo the parent's transform and add 0.5 to get the expected uv. For "inside": (0, -1.5) minus
// (1, -1) is (-1, -0.5), divided by (4, 2) is (-0.25, -0.25), which gives (0.25, 0.25). The corner
// cases also require that the border of the quad counts as a hit.
TEST_F(RaycastTest, ScreenPointsGiveTheTextureCoordinateOfTheCanvasUnderThem) {
    // For the turned edge case, turning (0.5, 0.5) back a quarter gives (0.5, -0.5), the scale
    // makes it (0.25, -0.5), and the uv is (0.75, 0). In the mirrored case 0.5 / -2 = -0.25, so u
    // is 0.25.
    const UvCase cases[] = {
        {"centre", {1, -1, 0}, 0, {4, 2, 1}, {1, -1}, {0.5f, 0.5f}},
        {"bottom-left corner", {1, -1, 0}, 0, {4, 2, 1}, {-1, -2}, {0, 0}},
        {"top-right corner", {1, -1, 0}, 0, {4, 2, 1}, {3, 0}, {1, 1}},
        {"top-left corner", {1, -1, 0}, 0, {4, 2, 1}, {-1, 0}, {0, 1}},
        {"bottom-right corner", {1, -1, 0}, 0, {4, 2, 1}, {3, -2}, {1, 0}},
        {"inside", {1, -1, 0}, 0, {4, 2, 1}, {0, -1.5f}, {0.25f, 0.25f}},
        // Turned a quarter: local (0.5, 0.5) -> scaled (1, 0.5) -> turned (-0.5, 1).
        {"turned parent, corner", {0, 0, 0}, 90, {2, 1, 1}, {-0.5f, 1}, {1, 1}},
        {"turned parent, edge", {0, 0, 0}, 90, {2, 1, 1}, {0.5f, 0.5f}, {0.75f, 0}},
        {"mirrored parent", {0, 0, 3}, 0, {-2, 2, 1}, {0.5f, 0.5f}, {0.25f, 0.75f}},
    };
    for (const UvCase& c : cases) {
        SCOPED_TRACE(c.name);
        BuildCanvas(c.position, c.rotation, c.scale);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Through(c.world), hit));
        // The hit names the child that carries the collider, not the parent that positions it.
        EXPECT_EQ(hit.object->Name(), "Quad");
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
        // Only the mirrored case has a z other than 0; its distance is 13.
        EXPECT_NEAR(hit.distance, 10 + c.position.z, 1e-4f);
        EXPECT_NEAR(hit.point.x, c.world.x, 1e-4f);
        EXPECT_NEAR(hit.point.y, c.world.y, 1e-4f);
        // A quad has two triangles, and which of them reports a hit on the shared diagonal is left
        // open.
        EXPECT_GE(hit.triangleIndex, 0);
        EXPECT_LE(hit.triangleIndex, 1);
    }
}

// The canvas is 19.2 x 10.8 units for a screen of 1920 x 1080, so 100 pixels make one unit. Screen
// and texture both have their origin at the bottom left, hence no flip in the table.
TEST_F(RaycastTest, TheScreenCornersOfAFullScreenCanvasMapToItsTextureCorners) {
    LoadScene("Full", [](Scene& s) {
        s.CreateObject("Cam").AddComponent<Camera>();
        s.Find("Cam")->GetTransform().SetLocalPosition({0, 0, -10});
        AddQuad(s, "Canvas", {0, 0, 0}, {19.2f, 10.8f});
    });
    const Camera* cam = Camera::Main();
    const struct {
        Vec2 screen, uv;
    } cases[] = {
        {{0, 0}, {0, 0}}, {{1920, 1080}, {1, 1}}, {{0, 1080}, {0, 1}}, {{960, 540}, {0.5f, 0.5f}}};
    for (const auto& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay(c.screen), hit));
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
    }
}

// The three quads lie at distances 9, 12 and 13.5 from the camera. They are not created in that
// order, so a correct result has to come from sorting.
TEST_F(RaycastTest, NearestColliderWinsAndRaycastAllListsEveryHitNearestFirst) {
    LoadScene("Two", [](Scene& s) {
        s.CreateObject("Cam").AddComponent<Camera>();
        s.Find("Cam")->GetTransform().SetLocalPosition({0, 0, -10});
        AddQuad(s, "Far", {0, 0, 2}, {4, 4});
        AddQuad(s, "Near", {0, 0, -1}, {2, 2});
        // Vertex depth counts too: this mesh lies at z = 0.5 + 3 = 3.5.
        auto& deep = AddQuad(s, "Deep", {0, 0, 0.5f}, {4, 4});
        // Changes the mesh after it was given to the collider. The depth is seen only if the ray
        // test reads the vertices themselves and does not assume a flat mesh at z = 0.
        for (Vec3& v : deep.GetComponent<MeshCollider>()->sharedMesh->vertices) v.z = 3;
    });
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Through({0.5f, 0.5f}), hit));
    EXPECT_EQ(hit.object->Name(), "Near");
    EXPECT_NEAR(hit.distance, 9, 1e-4f);

    const auto all = Physics::RaycastAll(Through({0.5f, 0.5f}));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].object->Name(), "Near");
    EXPECT_EQ(all[1].object->Name(), "Far");
    EXPECT_EQ(all[2].object->Name(), "Deep");
    EXPECT_NEAR(all[2].distance, 13.5f, 1e-4f);

    // Outside the near quad only the far ones are hit; the length limit cuts the deep one.
    ASSERT_TRUE(Physics::Raycast(Through({1.5f, 1.5f}), hit));
    // The point (1.5, 1.5) lies outside Near, which ends at 1, and inside the other two, which end
    // at 2.
    EXPECT_EQ(hit.object->Name(), "Far");
    // The limit 12.5 falls between Far at 12 and Deep at 13.5, so one hit remains. The 11.9 on the
    // next line stops just short of Far.
    EXPECT_EQ(Physics::RaycastAll(Through({1.5f, 1.5f}), 12.5f).size(), 1u);
    EXPECT_FALSE(Physics::Raycast(Through({1.5f, 1.5f}), hit, 11.9f));
}

// Each filter is tested by what the ray hits instead. No frame runs between a change and the next
// ray, so switches must take effect at once.
TEST_F(RaycastTest, MasksDisabledCollidersInactiveObjectsAndMissesAreLeftOut) {
    LoadScene("Mask", [](Scene& s) {
        s.CreateObject("Cam").AddComponent<Camera>();
        s.Find("Cam")->GetTransform().SetLocalPosition({0, 0, -10});
        AddQuad(s, "Far", {0, 0, 2}, {4, 4});
        AddQuad(s, "Near", {0, 0, -1}, {4, 4}).SetLayer(8);
    });
    Scene& scene = *E().Scenes().ActiveScene();
    SceneObject& nearQuad = *scene.Find("Near");
    RaycastHit hit;
    const Ray ray = Through({0, 0});

    // The mask has one bit per layer, and 1 << 8 selects the layer Near was put on. The inverted
    // mask leaves out just that layer, and 1 << 3 matches neither quad.
    ASSERT_TRUE(Physics::Raycast(ray, hit, INFINITY, 1 << 8));
    EXPECT_EQ(hit.object, &nearQuad);
    ASSERT_TRUE(Physics::Raycast(ray, hit, INFINITY, ~(1 << 8)));
    EXPECT_EQ(hit.object->Name(), "Far");
    EXPECT_FALSE(Physics::Raycast(ray, hit, INFINITY, 1 << 3));

    nearQuad.GetComponent<MeshCollider>()->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.object->Name(), "Far");
    nearQuad.GetComponent<MeshCollider>()->SetEnabled(true);
    // With both objects inactive the ray must find nothing, although their colliders are still
    // enabled. Far stays inactive for the rest of the test.
    scene.Find("Far")->SetActive(false);
    nearQuad.SetActive(false);
    EXPECT_FALSE(Physics::Raycast(ray, hit));
    nearQuad.SetActive(true);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.object, &nearQuad);

    EXPECT_FALSE(Physics::Raycast(Through({5, 0}), hit));           // beside both quads
    // A zero direction cannot be normalised, so it has to come back as a plain miss.
    EXPECT_FALSE(Physics::Raycast({{0, 0, -10}, {0, 0, 0}}, hit));  // no direction
    EXPECT_FALSE(Physics::Raycast({{0, 0, 5}, {0, 0, 1}}, hit));    // starts behind them
}

// The plane is 20 wide and centred, so u is (x + 10) / 20 and v is (y + 10) / 20. Each expected
// coordinate below follows from that.
TEST_F(RaycastTest, RaysGoAnyWayHitBothFacesAndMayStartOnTheSurface) {
    LoadScene("Any", [](Scene& s) { AddQuad(s, "Plane", {0, 0, 0}, {20, 20}); });
    RaycastHit hit;
    // Slanted: from (0, 0, -5) at 45 degrees towards +x meets the plane at x = 5.
    ASSERT_TRUE(Physics::Raycast({{0, 0, -5}, {1, 0, 1}}, hit));
    EXPECT_NEAR(hit.point.x, 5, 1e-4f);
    // The direction (1, 0, 1) is not of unit length. The distance must still be in world units,
    // sqrt(50), about 7.07, and not the factor 5 along the vector as given.
    EXPECT_NEAR(hit.distance, 5 * std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
    // From behind.
    ASSERT_TRUE(Physics::Raycast({{-5, 5, 4}, {0, 0, -1}}, hit));
    EXPECT_NEAR(hit.textureCoord.x, 0.25f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.75f, 1e-4f);
    // From a tool point lying in the plane, along world forward.
    ASSERT_TRUE(Physics::Raycast({{2, -2, 0}, {0, 0, 1}}, hit));
    // A start exactly on the surface counts as a hit at distance 0. The tolerance is tighter than
    // elsewhere because nothing has to be travelled.
    EXPECT_NEAR(hit.distance, 0, 1e-5f);
    EXPECT_NEAR(hit.textureCoord.x, 0.6f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.4f, 1e-4f);
    // Parallel to the plane: nothing.
    EXPECT_FALSE(Physics::Raycast({{0, 0, -1}, {1, 0, 0}}, hit));
}

// Looks at which mesh a collider uses and at what bad mesh data may do: faulty triangles, absent
// uv or no mesh at all must not spoil rays against the rest of the scene.
TEST_F(RaycastTest, TheColliderUsesItsOwnMeshBeforeTheFilterMeshAndSurvivesBrokenMeshes) {
    LoadScene("Meshes", [](Scene& s) {
        auto& o = s.CreateObject("Canvas");
        o.AddComponent<MeshFilter>().mesh = Mesh::Quad({-1, -1, 2, 2});
        o.AddComponent<MeshCollider>();
        auto& broken = s.CreateObject("Broken");
        broken.GetTransform().SetLocalPosition({10, 0, 0});
        auto mesh = Mesh::Quad({-1, -1, 2, 2});
        // The quad has vertices 0 to 3, so index 7 is out of range. The second triangle is valid
        // and must still be tested.
        mesh->triangles = {0, 1, 7, 0, 2, 3};  // first triangle points past the vertices
        mesh->uv.clear();                      // and there is no uv
        broken.AddComponent<MeshCollider>().sharedMesh = mesh;
        // A collider with neither a mesh of its own nor a filter. It stays in the scene for every
        // ray below.
        s.CreateObject("Empty").AddComponent<MeshCollider>();
    });
    Scene& scene = *E().Scenes().ActiveScene();
    RaycastHit hit;
    const Ray down{{0.5f, 0.5f, -1}, {0, 0, 1}};
    ASSERT_TRUE(Physics::Raycast(down, hit));
    // The filter's quad runs from -1 to 1, so u at x = 0.5 is 1.5 / 2 = 0.75.
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
    auto* collider = scene.Find("Canvas")->GetComponent<MeshCollider>();
    // The collider's own mesh now takes precedence without a frame in between. It runs from 0 to
    // 1, so the same ray reads u = 0.5.
    collider->sharedMesh = Mesh::Quad({0, 0, 1, 1});
    ASSERT_TRUE(Physics::Raycast(down, hit));
    EXPECT_NEAR(hit.textureCoord.x, 0.5f, 1e-4f);

    // The broken mesh: the good triangle still hits (uv reads 0), the bad one is skipped once
    // with a warning.
    ASSERT_TRUE(Physics::Raycast({{10.5f, -0.5f, -1}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.object->Name(), "Broken");
    EXPECT_EQ(hit.textureCoord, Vec2(0, 0));
    EXPECT_FALSE(Physics::Raycast({{9.5f, 0.5f, -1}, {0, 0, 1}}, hit));
    // More than one ray has been cast at the broken mesh by now, so a count of one shows that the
    // warning is not repeated per ray.
    EXPECT_EQ(Log::CountContaining("vertex indices out of range"), 1u);
}

// Ray tests depend only on the colliders in the scene. The physics module can be asked for here,
// but its step was never installed.
TEST_F(RaycastTest, RayTestsWorkWithoutTheContactStep) {
    // The old engine is destroyed before the new one is built. Assigning straight away would
    // construct the second while the first was still alive.
    engine_.reset();
    engine_ = std::make_unique<Engine>();
    LoadScene("Bare", [](Scene& s) { AddQuad(s, "Plane", {0, 0, 0}, {2, 2}); });
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({{0, 0, -1}, {0, 0, 1}}, hit));
    EXPECT_FALSE(E().GetModule<PhysicsModule>()->ContactStepInstalled());
}

}  // namespace
