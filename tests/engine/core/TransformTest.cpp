// World placement of nested transforms and of UI rectangles.

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"

using namespace engine;

namespace {

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(TransformTest, NestedTranslationRotationAndScaleCompose) {
    auto root = SceneObject::CreateDetached("Root");
    root->GetTransform().SetLocalPosition({10, 0, 1});
    root->GetTransform().SetLocalRotation(90);
    root->GetTransform().SetLocalScale({2, 2, 1});
    SceneObject& child = root->AddChild("Child");
    child.GetTransform().SetLocalPosition({1, 0, 2});
    ExpectNear(child.GetTransform().Position(), {10, 2, 3});
    EXPECT_NEAR(child.GetTransform().Rotation(), 90, 1e-4);
    ExpectNear(child.GetTransform().LossyScale(), {2, 2, 1});
    // Changing the parent later moves the cached child too.
    root->GetTransform().SetLocalRotation(0);
    ExpectNear(child.GetTransform().Position(), {12, 0, 3});
    ExpectNear(child.GetTransform().InverseTransformPoint({12, 0, 3}), {0, 0, 0});
    child.GetTransform().SetPosition({0, 0, 0});
    ExpectNear(child.GetTransform().LocalPosition(), {-5, 0, -1});
}

TEST(TransformTest, RectAnchorsPivotAndOffsetsFollowTheParentRect) {
    auto canvas = SceneObject::CreateDetached("Canvas");
    auto& cr = canvas->AddRectTransform();
    cr.SetSizeDelta({1920, 1080});
    SceneObject& bar = canvas->AddChild("Bar");
    auto& r = bar.AddRectTransform();
    // Stretched along the top edge, 100 high, pivot at its top centre.
    r.SetAnchors({0, 1}, {1, 1});
    r.SetPivot({0.5f, 1});
    r.SetSizeDelta({0, 100});
    r.SetAnchoredPosition({0, 0});
    EXPECT_EQ(r.Size(), (Vec2{1920, 100}));
    ExpectNear(bar.GetTransform().LocalPosition(), {0, 540, 0});
    auto corners = r.GetWorldCorners();
    ExpectNear(corners[0], {-960, 440, 0});
    ExpectNear(corners[2], {960, 540, 0});
    // Insetting both edges by 70 units.
    r.SetOffsetMin({70, r.OffsetMin().y});
    r.SetOffsetMax({-70, r.OffsetMax().y});
    EXPECT_NEAR(r.Size().x, 1920 - 140, 1e-3);
    EXPECT_NEAR(r.GetWorldCorners()[0].x, -960 + 70, 1e-3);
    // The parent growing moves and stretches the child.
    cr.SetSizeDelta({2000, 1000});
    ExpectNear(bar.GetTransform().LocalPosition(), {0, 500, 0});
    EXPECT_NEAR(r.Size().x, 2000 - 140, 1e-3);
    // Setting a local position moves the anchored position, not the anchors.
    bar.GetTransform().SetLocalPosition({5, 400, 0});
    ExpectNear(bar.GetTransform().LocalPosition(), {5, 400, 0});
    EXPECT_EQ(r.AnchorMin(), (Vec2{0, 1}));
}

}  // namespace
