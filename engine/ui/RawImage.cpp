/*
 * Fills the rect with one quad mapped through uvRect, and derives preferred and native sizes from
 * the texture. Without a texture both preferred sizes are 0 and SetNativeSize leaves the rect
 * alone.
 */
#include "engine/ui/RawImage.h"

#include <cmath>

#include "engine/core/RectTransform.h"

namespace engine {

void RawImage::PopulateMesh(UiMesh& mesh, Color32 color) {
    const RectTransform* rt = GetRect();
    if (!rt) return;
    const Rect r = rt->GetRect();
    if (r.width == 0 || r.height == 0) return;
    mesh.AddQuad(r, uvRect, color);
}

float RawImage::PreferredWidth() const {
    // A mirrored uvRect has a negative width but still covers pixels: 256 pixels at -0.5 give 128.
    return texture ? static_cast<float>(texture->Width()) * std::fabs(uvRect.width) : 0;
}
float RawImage::PreferredHeight() const {
    return texture ? static_cast<float>(texture->Height()) * std::fabs(uvRect.height) : 0;
}

void RawImage::SetNativeSize() {
    RectTransform* rt = GetRect();
    if (!rt || !texture) return;
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, PreferredWidth());
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, PreferredHeight());
}

}  // namespace engine
