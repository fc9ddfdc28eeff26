/*
 * Computes how much room a grid of equal cells asks for, then sizes and places the children. The
 * four layout calls share rectChildren_, which the horizontal input call refills, so it has to run
 * before the other three. The vertical input call may read the rect's current width to count
 * columns, so that width must already be up to date. Child positions become final only in the
 * vertical set call, which handles both axes at once.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/RectTransform.h"

namespace engine {

namespace {
// Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows. The sum is widened to long long
// because SetCellsAlongAxis can pass INT_MAX as the divisor, which would overflow an int.
int CeilDiv(int n, int d) {
    return d <= 0 ? n : static_cast<int>((static_cast<long long>(n) + d - 1) / d);
}
}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    CollectChildren();
    const int n = static_cast<int>(rectChildren_.size());
    const int count = std::max(1, constraintCount);
    int minColumns = 0, preferredColumns = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = count;
    } else if (constraint == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(n, count);
    } else {
        // A flexible grid can shrink to one column but prefers a roughly square block: 10 children
        // have a root of about 3.16, so 4 columns.
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    // A run of cells has one gap fewer than it has cells, hence the final subtraction: 3 columns
    // of 100 with spacing 10 take 110 * 3 - 10 = 320, plus padding.
    SetLayoutInputForAxis(padding.Horizontal() +
                              (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
                          padding.Horizontal() +
                              (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) -
                              spacing.x,
                          -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int n = static_cast<int>(rectChildren_.size());
    const int count = std::max(1, constraintCount);
    int minRows = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = CeilDiv(n, count);
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = count;
    } else {
        // Adding one spacing makes up for the last cell having no gap after it, and 0.001 keeps
        // float rounding from losing a column on an exact fit. An unpadded width of 320 with cells
        // of 100 and spacing 10 gives 330.001 / 110, so 3 columns.
        const float width = Rect().Size().x;
        const int columns = std::max(
            1, static_cast<int>(std::floor((width - padding.Horizontal() + spacing.x + 0.001f) /
                                           (cellSize.x + spacing.x))));
        minRows = CeilDiv(n, columns);
    }
    const float space =
        padding.Vertical() + (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
    SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() {
    SetCellsAlongAxis(0);
}
void GridLayoutGroup::SetLayoutVertical() {
    SetCellsAlongAxis(1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const int n = static_cast<int>(rectChildren_.size());
    if (axis == 0) {
        // Sizes first; positions are set in the vertical pass, when both axes are known.
        for (RectTransform* child : rectChildren_) {
            SetChildAlongAxis(*child, 0, 0, cellSize.x);
            SetChildAlongAxis(*child, 1, 0, cellSize.y);
        }
        return;
    }
    // With no children the clamps below would get an upper bound of 0 under a lower bound of 1,
    // which std::clamp does not allow.
    if (n == 0) return;
    const Vec2 size = Rect().Size();
    const int count = std::max(1, constraintCount);
    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = count;
        if (n > cellsX) cellsY = CeilDiv(n, cellsX);
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = count;
        if (n > cellsY) cellsX = CeilDiv(n, cellsY);
    } else {
        // A cell step of zero or less cannot be divided by, so the count becomes unlimited and is
        // cut down to the children present below.
        cellsX = cellSize.x + spacing.x <= 0
                     ? INT_MAX
                     : std::max(1, static_cast<int>(std::floor(
                                       (size.x - padding.Horizontal() + spacing.x + 0.001f) /
                                       (cellSize.x + spacing.x))));
        cellsY = cellSize.y + spacing.y <= 0
                     ? INT_MAX
                     : std::max(1, static_cast<int>(std::floor(
                                       (size.y - padding.Vertical() + spacing.y + 0.001f) /
                                       (cellSize.y + spacing.y))));
    }
    // The corner value packs two choices: the remainder picks right over left and the quotient
    // lower over upper. LowerLeft is 2, giving cornerX 0 and cornerY 1.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis = 0, actualX = 0, actualY = 0;
    if (startAxis == Axis::Horizontal) {
        perMainAxis = cellsX;
        // Only the cells in use count towards the aligned block. Five children in a rect that fits
        // 3 by 4 use 3 columns and 2 rows.
        actualX = std::clamp(cellsX, 1, n);
        actualY = std::clamp(cellsY, 1, CeilDiv(n, perMainAxis));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, n);
        actualX = std::clamp(cellsX, 1, CeilDiv(n, perMainAxis));
    }
    const Vec2 required{
        static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
        static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y};
    const Vec2 start{StartOffset(0, required.x), StartOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        int x = 0, y = 0;
        if (startAxis == Axis::Horizontal) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirrors the index inside the used block, so filling starts at the chosen side: with 3
        // columns, column 0 becomes 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        SetChildAlongAxis(*rectChildren_[static_cast<std::size_t>(i)], 0,
                          start.x + (cellSize.x + spacing.x) * static_cast<float>(x), cellSize.x);
        SetChildAlongAxis(*rectChildren_[static_cast<std::size_t>(i)], 1,
                          start.y + (cellSize.y + spacing.y) * static_cast<float>(y), cellSize.y);
    }
}

}  // namespace engine
