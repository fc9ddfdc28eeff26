#pragma once
// A text label drawn with SDL_ttf (DejaVu Sans unless told otherwise). The text is laid out in
// the rect (wrapped at its width unless horizontal overflow is on, aligned to one of nine
// anchors, lines `lineSpacing` apart), rasterised into a texture at the canvas's real pixel
// scale, and drawn as one quad tinted by the colour. The texture is made again only when the
// text, font, size, layout settings, rect or scale change, not when the colour does. Best fit
// picks the largest size between the minimum and the maximum that fits the rect. Works headless.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class FontLibrary;

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public BehaviourOf<Text, Graphic>, public ILayoutElement {
public:
    Text();

    std::string text;
    std::string font = "DejaVuSans";  // a face name (see FontLibrary)
    FontStyle fontStyle = FontStyle::Normal;
    int fontSize = 14;  // canvas units
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    // Overflow draws every line even past the rect's bottom; Truncate drops lines that don't fit.
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    void PopulateMesh(UiMesh& mesh, Color32 vertexColor) override;
    const Texture* MainTexture() const override { return cache_.texture.get(); }

    // Lays out and rasterises now if anything changed since the last time (drawing does it).
    void Rebuild();
    // How many times the text was rasterised.
    int RasterCount() const { return cache_.rasterCount; }
    const TexturePtr& RenderedTexture() const { return cache_.texture; }
    // The font size used by the last rebuild (best fit may change it), in canvas units.
    int ResolvedFontSize() const { return cache_.resolvedSize; }
    // Lines of the last rebuild.
    const std::vector<std::string>& Lines() const { return cache_.lines; }
    // The local rect the text's texture covers now (empty when nothing is drawn).
    Rect TextRect() const;
    // The face the style picks ("DejaVuSans" + Bold = "DejaVuSans-Bold"; the plain face when the
    // styled one doesn't exist).
    std::string FaceName() const;

    // Unwrapped width; height wrapped at the rect's width; canvas units.
    float PreferredWidth() const override;
    float PreferredHeight() const override;

private:
    // What a rasterisation was made from.
    struct Inputs {
        std::string text, font;
        FontStyle style = FontStyle::Normal;
        int fontSize = 0, minSize = 0, maxSize = 0, alignment = 0;
        float lineSpacing = 0, scale = 0, width = 0, height = 0;
        bool wrap = false, truncate = false, bestFit = false;
    };
    // Not copied with the component: a copy rasterises into its own texture.
    struct Cache {
        Cache() = default;
        Cache(const Cache&) {}
        Cache& operator=(const Cache&) { return *this; }
        std::shared_ptr<FontLibrary> fonts;
        bool built = false;
        Inputs inputs;
        TexturePtr texture;
        int textureWidth = 0, textureHeight = 0;
        std::vector<std::string> lines;
        int rasterCount = 0;
        int resolvedSize = 0;
        bool reportedNoFont = false;
        // Preferred size, by the inputs it was measured for.
        bool measured = false;
        Inputs measuredFor;
        float measuredWrap = -1;
        Vec2 measuredSize;
    };
    float PixelScale() const;
    bool Matches(const Inputs& in, float scale, float width, float height) const;
    Inputs CurrentInputs(float scale, float width, float height) const;
    FontLibrary* Fonts() const;
    void Rasterise(const Inputs& in);
    Vec2 Measure(float wrapWidth) const;

    mutable Cache cache_;
};

}  // namespace engine
