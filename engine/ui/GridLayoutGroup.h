#pragma once
// Places the children in a grid of equal cells (each child is sized to the cell), filling rows
// (or columns, by the start axis) from the start corner. The number of columns (or rows) is
// fixed by the constraint or, when flexible, as many as fit the rect. The block of cells is
// placed in the padded rect by the child alignment.

#include "engine/ui/LayoutGroup.h"

namespace engine {

class GridLayoutGroup : public BehaviourOf<GridLayoutGroup, LayoutGroup> {
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Vec2 cellSize{100, 100};
    Vec2 spacing;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void SetCellsAlongAxis(int axis);
};

}  // namespace engine
