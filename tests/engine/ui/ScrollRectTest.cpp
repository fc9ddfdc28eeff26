// Scroll views: dragging, the mouse wheel, clamped and elastic bounds, normalised positions,
// inertia.

#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;
using namespace ui_test;

namespace {

class ScrollRectTest : public UiTest {
protected:
    // A 400 x 400 vertical view in the middle of the screen over a content `height` tall whose
    // top starts at the view's top.
    ScrollRect& MakeScroll(float height = 1200) {
        UiScene([height](Scene&, SceneObject& canvas) {
            SceneObject& view = CreateUiObject(canvas, "Scroll", {400, 400});
            view.AddComponent<Image>();
            view.AddComponent<RectMask2D>();
            auto& scroll = view.AddComponent<ScrollRect>();
            scroll.horizontal = false;
            SceneObject& content = CreateUiObject(view, "Content", {400, height});
            content.GetRectTransform()->SetAnchors({0.5f, 1}, {0.5f, 1});
            content.GetRectTransform()->SetPivot({0.5f, 1});
            scroll.content = &content;
        });
        E().Frame();
        return *CanvasObject().Find("Scroll")->GetComponent<ScrollRect>();
    }
    float ContentY() {
        return CanvasObject().Find("Scroll/Content")->GetRectTransform()->AnchoredPosition().y;
    }
    void SetContentY(float y) {
        CanvasObject().Find("Scroll/Content")->GetRectTransform()->SetAnchoredPosition({0, y});
    }
};

TEST_F(ScrollRectTest, ClampedContentNeverLeavesTheView) {
    ScrollRect& scroll = MakeScroll();
    scroll.movementType = ScrollRect::MovementType::Clamped;
    DragPath({960, 540}, {960, 300});  // pulling the top edge down
    EXPECT_NEAR(ContentY(), 0, 1e-3);
    DragPath({960, 350}, {960, 1000}, 3);  // pressed inside, dragged on past the view
    DragPath({960, 350}, {960, 1000}, 3);
    E().RunFrames(60);
    EXPECT_NEAR(ContentY(), 800, 1e-3);  // the bottom edge at the view's bottom
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0, 1e-5);
}

TEST_F(ScrollRectTest, TheWheelOverTheViewScrollsItAndStopsAtItsEnds) {
    ScrollRect& scroll = MakeScroll();
    scroll.movementType = ScrollRect::MovementType::Clamped;
    Input& in = E().GetInput();
    auto turn = [&](Vec2 at, float notches) {
        in.QueuePointerMove(at);
        in.QueueScroll({0, notches});
        E().Frame();
    };
    turn({960, 540}, -2);  // towards the user: further down the list
    EXPECT_NEAR(ContentY(), 120, 1e-3);
    turn({960, 540}, 1);
    EXPECT_NEAR(ContentY(), 60, 1e-3);
    turn({100, 100}, -5);  // off the view: nothing scrolls
    EXPECT_NEAR(ContentY(), 60, 1e-3);
    turn({960, 540}, 3);  // past the top, held at the edge
    EXPECT_NEAR(ContentY(), 0, 1e-3);
    turn({960, 540}, -100);
    EXPECT_NEAR(ContentY(), 800, 1e-3);
    E().Frame();  // the turn is gone in the next frame
    EXPECT_NEAR(ContentY(), 800, 1e-3);
}

TEST_F(ScrollRectTest, ElasticContentStretchesPastTheEdgeAndSpringsBack) {
    ScrollRect& scroll = MakeScroll();
    Down({960, 540});
    for (int i = 1; i <= 6; ++i) Move({960, 540 - 50.0f * i});
    // Past the edge the content follows the finger less and less.
    EXPECT_LT(ContentY(), -20);
    EXPECT_GT(ContentY(), -250);
    Up({960, 240});
    float previous = ContentY();
    for (int i = 0; i < 40; ++i) {
        E().Frame();
        EXPECT_GE(ContentY(), previous - 1e-3);  // straight back, no bouncing past
        EXPECT_LE(ContentY(), 1e-3);
        previous = ContentY();
    }
    EXPECT_NEAR(ContentY(), 0, 0.5);
    EXPECT_NEAR(scroll.velocity.y, 0, 1e-6);
    // Content moved out from code springs back as well.
    SetContentY(1000);
    E().RunFrames(60);
    EXPECT_NEAR(ContentY(), 800, 0.5);
}

TEST_F(ScrollRectTest, InertiaCoastsAndDecaysByTheDecelerationRate) {
    ScrollRect& scroll = MakeScroll(100000);
    scroll.velocity = {0, 1000};
    float previousSpeed = 1000;
    for (int i = 0; i < 60; ++i) {
        E().Frame();
        EXPECT_LT(scroll.velocity.y, previousSpeed);
        previousSpeed = scroll.velocity.y;
    }
    // One second later 13.5 % of the speed is left; the content went the sum of the frames' steps.
    EXPECT_NEAR(scroll.velocity.y, 135, 2);
    double travelled = 0;
    for (int i = 1; i <= 60; ++i) travelled += 1000 * std::pow(0.135, i / 60.0) / 60;
    EXPECT_NEAR(ContentY(), travelled, 1);
    E().RunSeconds(5);
    EXPECT_EQ(scroll.velocity.y, 0);
    const float rest = ContentY();
    E().RunFrames(5);
    EXPECT_EQ(ContentY(), rest);
    // A release after a fast drag coasts on.
    Down({960, 540});
    for (int i = 1; i <= 5; ++i) Move({960, 540 + 40.0f * i});
    Up({960, 740});
    EXPECT_GT(scroll.velocity.y, 500);
    const float released = ContentY();
    E().RunFrames(10);
    EXPECT_GT(ContentY(), released + 50);
    // Touching a coasting list stops it.
    Down({960, 540});
    EXPECT_EQ(scroll.velocity.y, 0);
    Up({960, 540});
    // Without inertia there is no coasting.
    scroll.inertia = false;
    scroll.velocity = {0, 1000};
    const float y = ContentY();
    E().Frame();
    EXPECT_EQ(ContentY(), y);
}

TEST_F(ScrollRectTest, NormalisedPositionsRoundTrip) {
    ScrollRect& scroll = MakeScroll();
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1, 1e-5);  // the top in view
    const struct {
        float normalised, contentY;
    } cases[] = {{0, 800}, {0.25f, 600}, {0.5f, 400}, {1, 0}, {0.8f, 160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.normalised);
        scroll.velocity = {0, 300};
        scroll.SetVerticalNormalizedPosition(c.normalised);
        EXPECT_NEAR(ContentY(), c.contentY, 1e-2);
        EXPECT_NEAR(scroll.VerticalNormalizedPosition(), c.normalised, 1e-5);
        EXPECT_EQ(scroll.velocity.y, 0);  // setting the position stops the motion
    }
    // Content no wider than the view: the horizontal position reads 0.
    EXPECT_EQ(scroll.HorizontalNormalizedPosition(), 0);
    scroll.SetNormalizedPosition({0, 0.5f});
    EXPECT_NEAR(scroll.NormalizedPosition().y, 0.5f, 1e-5);
}

TEST_F(ScrollRectTest, ReportsChangesAndStopsWhenDisabled) {
    ScrollRect& scroll = MakeScroll();
    std::vector<Vec2> reported;
    scroll.onValueChanged.AddListener(&reported, 1, [&reported](Vec2 p) { reported.push_back(p); });
    scroll.SetVerticalNormalizedPosition(0.5f);
    E().Frame();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NEAR(reported[0].y, 0.5f, 1e-5);
    E().RunFrames(3);
    EXPECT_EQ(reported.size(), 1u);  // nothing moved

    // Disabled: drags and coasting stop, the position can still be set from code.
    scroll.velocity = {0, 500};
    scroll.SetEnabled(false);
    EXPECT_EQ(scroll.velocity.y, 0);
    const float y = ContentY();
    DragPath({960, 540}, {960, 800});
    EXPECT_EQ(ContentY(), y);
    scroll.SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(ContentY(), 800, 1e-2);
    scroll.SetEnabled(true);
    DragPath({960, 540}, {960, 400});
    EXPECT_LT(ContentY(), 800);
}

TEST_F(ScrollRectTest, ACopyScrollsItsOwnContent) {
    MakeScroll();
    SceneObject& copy = Instantiate(*CanvasObject().Find("Scroll"), &CanvasObject());
    copy.GetRectTransform()->SetAnchoredPosition({-600, 0});
    auto* scroll = copy.GetComponent<ScrollRect>();
    EXPECT_EQ(scroll->content.Get(), copy.Find("Content"));
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(copy.Find("Content")->GetRectTransform()->AnchoredPosition().y, 800, 1e-2);
    EXPECT_NEAR(ContentY(), 0, 1e-3);  // the original stays
    DragPath({360, 540}, {360, 400});
    EXPECT_LT(copy.Find("Content")->GetRectTransform()->AnchoredPosition().y, 800);
    EXPECT_NEAR(ContentY(), 0, 1e-3);
}

}  // namespace
