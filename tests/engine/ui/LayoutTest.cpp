// Layout groups and content size fitters.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace ui_test;

namespace {

// Checks where layout groups place and size their children, and what size a fitter gives its own
// object. Panel builds a fixed parent with small children, a test adds a group and sets its
// fields, and a frame or a forced rebuild runs the layout. CellFromTopLeft then turns each child's
// transform into a distance from the panel's top-left corner, so expected values can be written as
// padding plus steps. Positions must be read after the layout has run, not straight after a field
// changes.
class LayoutTest : public UiTest {
protected:
    // A 1000 x 800 panel (pivot at its top-left) with `n` 50 x 50 children.
    SceneObject& Panel(int n) {
        UiScene([n](Scene&, SceneObject& canvas) {
            SceneObject& panel = CreateUiObject(canvas, "Panel", {1000, 800});
            // With this pivot the panel's own rect runs from x = 0 to 1000 and from y = -800 to 0.
            panel.GetRectTransform()->SetPivot({0, 1});
            for (int i = 0; i < n; ++i) CreateUiObject(panel, "Cell" + std::to_string(i), {50, 50});
        });
        return *CanvasObject().Find("Panel");
    }
    // Each child's rect in the panel's space, measured from the panel's top-left corner
    // (x right, y down), as (left, top, width, height).
    static Rect CellFromTopLeft(SceneObject& panel, int i) {
        const RectTransform& r = *panel.Child(static_cast<std::size_t>(i))->GetRectTransform();
        const Vec3 p = panel.Child(static_cast<std::size_t>(i))->GetTransform().LocalPosition();
        const Rect local = r.GetRect();
        const Rect parent = panel.GetRectTransform()->GetRect();
        // The local position is where the child's pivot sits, and its rect is measured from that
        // pivot, so their sum gives the edges. A 120 x 80 cell with a centred pivot at (90,-80)
        // has its left edge at 90 - 60 = 30 and its top at -80 + 40 = -40, which is 40 below the
        // panel's top.
        return {p.x + local.xMin() - parent.xMin(), parent.yMax() - (p.y + local.yMax()),
                local.width, local.height};
    }
};

TEST_F(LayoutTest, GridOfThreeColumnsPlacesCellsWithSpacingAndPadding) {
    SceneObject& panel = Panel(7);
    auto& grid = panel.AddComponent<GridLayoutGroup>();
    grid.cellSize = {120, 80};
    grid.spacing = {10, 20};
    grid.padding = {30, 0, 40, 0};  // left, right, top, bottom
    grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 3;
    E().Frame();
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const Rect r = CellFromTopLeft(panel, i);
        // A column step is 120 + 10 and a row step 80 + 20. Cell 4 is in column 1 of row 1, at
        // (160, 140).
        EXPECT_NEAR(r.x, 30 + (i % 3) * 130, 1e-3);
        EXPECT_NEAR(r.y, 40 + (i / 3) * 100, 1e-3);
        // The children were made 50 x 50, so these sizes can only come from the grid.
        EXPECT_NEAR(r.width, 120, 1e-3);
        EXPECT_NEAR(r.height, 80, 1e-3);
    }
    // The size the grid asks for: 3 columns, 3 rows.
    EXPECT_NEAR(grid.PreferredWidth(), 30 + 3 * 120 + 2 * 10, 1e-3);
    // Seven cells in three columns round up to three rows: 40 + 240 + 40 = 320.
    EXPECT_NEAR(grid.PreferredHeight(), 40 + 3 * 80 + 2 * 20, 1e-3);

    struct CornerCase {
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::Axis axis;
        int index;
        float left, top;
    };
    // From the upper right, cell 0 lands in the third column, at 30 + 260 = 290. From the lower
    // left, it takes the bottom one of three rows, at 40 + 200 = 240. With a vertical axis, cell 1
    // goes below cell 0 instead of beside it.
    const CornerCase corners[] = {
        {GridLayoutGroup::Corner::UpperRight, GridLayoutGroup::Axis::Horizontal, 0, 30 + 2 * 130,
         40},
        {GridLayoutGroup::Corner::LowerLeft, GridLayoutGroup::Axis::Horizontal, 0, 30,
         40 + 2 * 100},
        {GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Axis::Vertical, 1, 30, 140},
    };
    for (const CornerCase& c : corners) {
        grid.startCorner = c.corner;
        grid.startAxis = c.axis;
        // The constraint switches with the axis, so the count of 3 limits rows when filling
        // downwards and columns when filling across.
        grid.constraint = c.axis == GridLayoutGroup::Axis::Vertical
                              ? GridLayoutGroup::Constraint::FixedRowCount
                              : GridLayoutGroup::Constraint::FixedColumnCount;
        E().Frame();
        const Rect r = CellFromTopLeft(panel, c.index);
        EXPECT_NEAR(r.x, c.left, 1e-3);
        EXPECT_NEAR(r.y, c.top, 1e-3);
    }
}

TEST_F(LayoutTest, AFlexibleGridFitsAsManyColumnsAsTheWidthHoldsAndAlignsTheBlock) {
    SceneObject& panel = Panel(5);
    auto& grid = panel.AddComponent<GridLayoutGroup>();
    grid.cellSize = {300, 100};
    grid.childAlignment = TextAnchor::UpperCenter;
    E().Frame();
    // Three 300-wide columns fit in 1000; the block of 900 is centred.
    EXPECT_NEAR(CellFromTopLeft(panel, 0).x, 50, 1e-3);
    // The second row has only two cells but keeps the block's left edge; centred on its own it
    // would start at 200.
    EXPECT_NEAR(CellFromTopLeft(panel, 3).x, 50, 1e-3);
    EXPECT_NEAR(CellFromTopLeft(panel, 3).y, 100, 1e-3);
    // Inactive children and ones that ignore layout take no cell.
    panel.Child(0)->SetActive(false);
    panel.Child(1)->AddComponent<LayoutElement>().ignoreLayout = true;
    E().Frame();
    // Three children still take part, so the block stays 900 wide and child 2 moves up into the
    // first cell.
    EXPECT_NEAR(CellFromTopLeft(panel, 2).x, 50, 1e-3);
    EXPECT_NEAR(CellFromTopLeft(panel, 2).y, 0, 1e-3);
}

TEST_F(LayoutTest, VerticalAndHorizontalGroupsStackTheirChildren) {
    SceneObject& panel = Panel(3);
    auto& column = panel.AddComponent<VerticalLayoutGroup>();
    column.spacing = 10;
    column.padding = {5, 5, 20, 0};
    // Forced expansion would share the panel's spare height among the children and break the even
    // step of 50 + 10.
    column.childForceExpandHeight = false;
    column.childForceExpandWidth = false;
    E().Frame();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(CellFromTopLeft(panel, i).x, 5, 1e-3);
        EXPECT_NEAR(CellFromTopLeft(panel, i).y, 20 + i * 60, 1e-3);
    }
    // Controlling the width stretches the children across the padded panel.
    column.childControlWidth = true;
    column.childForceExpandWidth = true;
    E().Frame();
    // The panel's 1000 less 5 of padding on each side.
    EXPECT_NEAR(CellFromTopLeft(panel, 1).width, 990, 1e-3);
    EXPECT_NEAR(column.PreferredHeight(), 20 + 3 * 50 + 2 * 10, 1e-3);

    // Both groups would place the same children, so the column is switched off before the row is
    // added. The sizes are then reset because the column had widened the children to 990.
    panel.GetComponent<VerticalLayoutGroup>()->SetEnabled(false);
    for (int i = 0; i < 3; ++i)
        panel.Child(static_cast<std::size_t>(i))->GetRectTransform()->SetSizeDelta({50, 50});
    auto& row = panel.AddComponent<HorizontalLayoutGroup>();
    row.spacing = 10;
    row.childAlignment = TextAnchor::MiddleRight;
    row.childForceExpandWidth = false;
    E().Frame();
    // Right-aligned: the last child ends at the panel's right edge.
    const Rect last = CellFromTopLeft(panel, 2);
    EXPECT_NEAR(last.x + last.width, 1000, 1e-3);
    EXPECT_NEAR(CellFromTopLeft(panel, 1).x, 1000 - 50 - 10 - 50, 1e-3);
    EXPECT_NEAR(last.y, (800 - 50) / 2.0f, 1e-3);  // in the middle of the panel's height
}

TEST_F(LayoutTest, AContentSizeFitterTakesThePreferredSizeOfItsLayout) {
    SceneObject& panel = Panel(8);
    auto& grid = panel.AddComponent<GridLayoutGroup>();
    grid.cellSize = {200, 150};
    grid.spacing = {0, 10};
    grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Eight cells in two columns make four rows, 600 + 30 = 630 high; the ninth child below starts
    // a fifth row, for 750 + 40 = 790.
    grid.constraintCount = 2;
    auto& fitter = panel.AddComponent<ContentSizeFitter>();
    // Only the vertical fit is set, so the width must stay at the panel's 1000.
    fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    // On demand, without waiting for the frame's layout.
    LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
    EXPECT_NEAR(panel.GetRectTransform()->Size().y, 4 * 150 + 3 * 10, 1e-3);
    EXPECT_NEAR(panel.GetRectTransform()->Size().x, 1000, 1e-3);  // unconstrained
    // Adding rows grows it at the next layout.
    CreateUiObject(panel, "More", {50, 50});
    E().Frame();
    EXPECT_NEAR(panel.GetRectTransform()->Size().y, 5 * 150 + 4 * 10, 1e-3);
    // A text sized by a fitter follows its lines.
    SceneObject& label = CreateUiObject(CanvasObject(), "Label", {300, 10});
    auto& text = label.AddComponent<Text>();
    text.text = "one\ntwo\nthree";
    text.fontSize = 30;
    label.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    E().Frame();
    // Three lines of a 30-unit font need more than 3 x 30, because a line is taller than the font
    // size.
    EXPECT_GT(label.GetRectTransform()->Size().y, 90);
    EXPECT_NEAR(label.GetRectTransform()->Size().y, text.PreferredHeight(), 1e-3);
}

}  // namespace
