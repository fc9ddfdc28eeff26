#pragma once
// A texture drawn into the rect through a uv rectangle (no texture: a plain quad of the colour).
// Painting canvases show their live texture through one.

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"

namespace engine {

class RawImage : public BehaviourOf<RawImage, Graphic>, public ILayoutElement {
public:
    TexturePtr texture;
    Rect uvRect{0, 0, 1, 1};

    void PopulateMesh(UiMesh& mesh, Color32 vertexColor) override;
    const Texture* MainTexture() const override { return texture.get(); }
    // The texture's pixels covered by uvRect, one canvas unit each.
    void SetNativeSize() override;

    float PreferredWidth() const override;
    float PreferredHeight() const override;
};

}  // namespace engine
