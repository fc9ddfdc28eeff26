#pragma once
// A sprite drawn into the rect (no sprite: a plain quad of the colour). Simple stretches the
// sprite over the rect; Sliced keeps the sprite's nine-slice borders at their size and
// stretches the middle; Filled shows a part of it: horizontally, vertically or radially (360
// degrees from a fill origin, clockwise or not) by `fillAmount` 0..1.

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"

namespace engine {

class Image : public BehaviourOf<Image, Graphic>, public ILayoutElement {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Values of `fillOrigin` per fill method.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    SpritePtr sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;  // simple and filled: the sprite's aspect, centred on the pivot
    bool fillCenter = true;       // sliced: draw the middle
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;
    bool fillClockwise = true;
    int fillOrigin = 0;
    // Sliced borders and the native size scale by 1 / this.
    float pixelsPerUnitMultiplier = 1;

    void PopulateMesh(UiMesh& mesh, Color32 vertexColor) override;
    const Texture* MainTexture() const override;
    void SetNativeSize() override;
    // The sprite's size in canvas units (100 sprite pixels per unit = 1 unit per pixel).
    Vec2 NativeSize() const;
    // Left, bottom, right, top borders in local units, shrunk to fit the rect.
    void AdjustedBorders(const Rect& rect, float out[4]) const;

    float PreferredWidth() const override { return NativeSize().x; }
    float PreferredHeight() const override { return NativeSize().y; }

private:
    Rect DrawingRect() const;
    void SimpleMesh(UiMesh& mesh, Color32 color) const;
    void SlicedMesh(UiMesh& mesh, Color32 color) const;
    void FilledMesh(UiMesh& mesh, Color32 color) const;
};

}  // namespace engine
