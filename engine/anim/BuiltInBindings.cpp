// Bindings of the engine's own drawable components, registered before the first lookup:
// colour channels ("color.r" .. "color.a") of "SpriteRenderer", "SpriteMeshInstance" and the UI
// graphics ("Graphic" matches any of them; "Image", "RawImage" and "Text" only their own kind),
// "Image" "fillAmount", and "CanvasGroup" "alpha".

#include "engine/anim/AnimationBindings.h"
#include "engine/render/SpriteMeshInstance.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
template <typename T>
void RegisterColorField(const std::string& typeName) {
    AnimationBindings::RegisterColor<T>(
        typeName, "color", [](const T& t) { return t.color; }, [](T& t, Color c) { t.color = c; });
}
}  // namespace

void RegisterBuiltInAnimationBindings() {
    RegisterColorField<SpriteRenderer>("SpriteRenderer");
    RegisterColorField<SpriteMeshInstance>("SpriteMeshInstance");
    RegisterColorField<Graphic>("Graphic");
    RegisterColorField<Image>("Image");
    RegisterColorField<RawImage>("RawImage");
    RegisterColorField<Text>("Text");
    AnimationBindings::RegisterFloat<Image>(
        "Image", "fillAmount", [](const Image& i) { return i.fillAmount; },
        [](Image& i, float v) { i.fillAmount = Clamp01(v); });
    AnimationBindings::RegisterFloat<CanvasGroup>(
        "CanvasGroup", "alpha", [](const CanvasGroup& g) { return g.alpha; },
        [](CanvasGroup& g, float v) { g.alpha = Clamp01(v); });
}

}  // namespace engine
