/*
 * Lays out a string in pixels, copies the glyph coverage into a texture's alpha channel and places
 * that texture in the rect. PopulateMesh calls Rebuild, which runs Rasterise only when the current
 * inputs differ from those stored in cache_. TextRect uses the size and scale left by that
 * rebuild, so Rebuild has to come first. Preferred sizes take a separate path through Measure,
 * which shares the layout helpers but keeps its own single cached result and touches no texture.
 */
#include "engine/ui/Text.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontLibrary.h"

namespace engine {

namespace {
// The lower bound keeps the scale above zero, as pixel sizes are divided by it to get back to
// canvas units.
constexpr float kMinScale = 0.01f;
constexpr float kMaxScale = 16.0f;

// Bytes in a UTF-8 character, from its first byte: 0xE2 has the top four bits 0xE, so 3. The
// result is at least 1, so loops stepping by it always advance, but it can reach past the end of a
// cut-off string.
std::size_t CodepointLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;  // a stray byte counts as one character
}

int WidthOf(TTF_Font* font, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    // A failed measurement counts as width 0, so such text is taken to fit.
    return TTF_SizeUTF8(font, s.c_str(), &w, &h) == 0 ? w : 0;
}

// Bytes of the longest prefix (at least one character) no wider than maxWidth.
std::size_t FittingPrefix(TTF_Font* font, const std::string& s, float maxWidth) {
    // The first character is accepted unmeasured, so the caller makes progress even when one glyph
    // is wider than the line.
    std::size_t cut = std::min(s.size(), CodepointLength(static_cast<unsigned char>(s[0])));
    for (std::size_t next = cut; next < s.size();) {
        next = std::min(s.size(), next + CodepointLength(static_cast<unsigned char>(s[next])));
        // The whole prefix is measured each time, not the sum of its characters, so kerning is
        // included.
        if (WidthOf(font, s.substr(0, next)) > maxWidth) break;
        cut = next;
    }
    return cut;
}

// Greedy wrapping: a word joins the line while the joined text fits. With 10-pixel characters and
// a maxWidth of 50, "aa bb cc" gives "aa bb" (50) and then "cc", as all three need 80. An empty
// paragraph still adds one empty line, which keeps blank lines in the layout.
void WrapParagraph(TTF_Font* font, const std::string& paragraph, float maxWidth,
                   std::vector<std::string>& out) {
    std::string line;
    std::size_t i = 0;
    while (true) {
        const std::size_t space = paragraph.find(' ', i);
        const std::size_t end = space == std::string::npos ? paragraph.size() : space;
        const std::string word = paragraph.substr(i, end - i);
        // Doubled spaces produce empty words, which put the extra space back in mid-line. At the
        // start of a line the word stands alone, so leading spaces vanish.
        std::string candidate = line.empty() ? word : line + " " + word;
        if (WidthOf(font, candidate) <= maxWidth) {
            line = std::move(candidate);
        } else {
            if (!line.empty()) out.push_back(std::move(line));
            line = word;
            // A word wider than the line breaks between characters.
            while (line.size() > CodepointLength(static_cast<unsigned char>(line[0])) &&
                   WidthOf(font, line) > maxWidth) {
                const std::size_t cut = FittingPrefix(font, line, maxWidth);
                out.push_back(line.substr(0, cut));
                // The remainder stays in line, so the next word can still join it.
                line.erase(0, cut);
            }
        }
        if (space == std::string::npos) break;
        i = space + 1;
    }
    out.push_back(std::move(line));
}

// Lines of the text; wrapped at maxWidth pixels when it is positive.
void LayOut(TTF_Font* font, const std::string& text, float maxWidth,
            std::vector<std::string>& out) {
    out.clear();
    std::size_t start = 0;
    while (true) {
        // Text ending in a newline yields a last empty line: "a\n" gives "a" and "".
        const std::size_t newline = text.find('\n', start);
        std::string paragraph =
            text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
        // Drops the carriage return of a CRLF line ending, so it is neither measured nor drawn.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        if (maxWidth > 0)
            WrapParagraph(font, paragraph, maxWidth, out);
        else
            out.push_back(std::move(paragraph));
        if (newline == std::string::npos) break;
        start = newline + 1;
    }
}

struct Block {
    int width = 0;
    float height = 0;
    float lineSkip = 0;
    int fontHeight = 0;
};

// The last line takes the full font height and each earlier one a line skip: with a height of 18
// and a skip of 20, three lines need 18 + 2 * 20 = 58 pixels.
Block MeasureBlock(TTF_Font* font, const std::vector<std::string>& lines, float lineSpacing) {
    Block b;
    b.lineSkip = static_cast<float>(TTF_FontLineSkip(font)) * lineSpacing;
    b.fontHeight = TTF_FontHeight(font);
    for (const auto& line : lines) b.width = std::max(b.width, WidthOf(font, line));
    b.height = lines.empty() ? 0
                             : static_cast<float>(b.fontHeight) +
                                   b.lineSkip * static_cast<float>(lines.size() - 1);
    return b;
}

// Drops the lines that end below the given height.
void Truncate(std::vector<std::string>& lines, const Block& b, float height) {
    // With a font height of 18, a skip of 20 and 50 pixels of room, the lines end at 18, 38 and
    // 58, so two stay. The half pixel absorbs rounding; when even the first line is too tall, none
    // remain.
    std::size_t keep = 0;
    while (keep < lines.size() &&
           static_cast<float>(b.fontHeight) + b.lineSkip * static_cast<float>(keep) <=
               height + 0.5f)
        ++keep;
    lines.resize(keep);
}
}  // namespace

Text::Text() {
    color = {50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
}

FontLibrary* Text::Fonts() const {
    // Acquired on first use and then held by the cache, so the raw pointer returned here stays
    // valid while the cache holds it.
    if (!cache_.fonts) cache_.fonts = FontLibrary::Acquire();
    return cache_.fonts->Ok() ? cache_.fonts.get() : nullptr;
}

std::string Text::FaceName() const {
    const char* suffix = nullptr;
    switch (fontStyle) {
        case FontStyle::Normal:
            return font;
        case FontStyle::Bold:
            suffix = "-Bold";
            break;
        case FontStyle::Italic:
            suffix = "-Oblique";
            break;
        case FontStyle::BoldAndItalic:
            suffix = "-BoldOblique";
            break;
    }
    std::string styled = font + suffix;
    const FontLibrary* fonts = Fonts();
    // The plain face is used only when a working library can't resolve the styled one; without a
    // library the styled name is returned unchecked.
    if (fonts && fonts->Resolve(styled).empty()) return font;
    return styled;
}

float Text::PixelScale() const {
    const Canvas* canvas = GetCanvas();
    const float s = canvas ? canvas->ScaleFactor() : 1;
    // The finite test comes first because a NaN would pass through clamp unchanged.
    return std::clamp(std::isfinite(s) ? s : 1.0f, kMinScale, kMaxScale);
}

// Must cover the same fields as CurrentInputs: a setting missing from either could change without
// the texture being made again.
bool Text::Matches(const Inputs& in, float scale, float width, float height) const {
    return in.text == text && in.font == font && in.style == fontStyle && in.fontSize == fontSize &&
           in.minSize == resizeTextMinSize && in.maxSize == resizeTextMaxSize &&
           in.alignment == static_cast<int>(alignment) && in.lineSpacing == lineSpacing &&
           in.scale == scale && in.width == width && in.height == height &&
           in.wrap == (horizontalOverflow == HorizontalWrapMode::Wrap) &&
           in.truncate == (verticalOverflow == VerticalWrapMode::Truncate) &&
           in.bestFit == resizeTextForBestFit;
}

Text::Inputs Text::CurrentInputs(float scale, float width, float height) const {
    Inputs in;
    in.text = text;
    in.font = font;
    in.style = fontStyle;
    in.fontSize = fontSize;
    in.minSize = resizeTextMinSize;
    in.maxSize = resizeTextMaxSize;
    in.alignment = static_cast<int>(alignment);
    in.lineSpacing = lineSpacing;
    in.scale = scale;
    in.width = width;
    in.height = height;
    in.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    in.truncate = verticalOverflow == VerticalWrapMode::Truncate;
    in.bestFit = resizeTextForBestFit;
    return in;
}

void Text::Rebuild() {
    const RectTransform* rt = GetRect();
    const Vec2 size = rt ? rt->Size() : Vec2{};
    const float scale = PixelScale();
    if (cache_.built && Matches(cache_.inputs, scale, size.x, size.y)) return;
    cache_.inputs = CurrentInputs(scale, size.x, size.y);
    // Set before rasterising and kept if that returns early, so a missing font isn't tried again
    // until an input changes.
    cache_.built = true;
    Rasterise(cache_.inputs);
}

void Text::Rasterise(const Inputs& in) {
    cache_.lines.clear();
    // Zero sizes mean nothing to draw. The texture object itself is kept for reuse, so its
    // presence doesn't show that there is text.
    cache_.textureWidth = cache_.textureHeight = 0;
    cache_.resolvedSize = in.fontSize;
    if (in.text.empty()) return;
    FontLibrary* fonts = Fonts();
    if (!fonts) return;
    const std::string face = FaceName();
    const float widthPx = in.width * in.scale, heightPx = in.height * in.scale;
    // Zero turns wrapping off in LayOut, which also covers a rect without width.
    const float wrapAt = in.wrap && widthPx > 0 ? widthPx : 0;

    // Sizes are rounded to whole pixels after scaling: 14 at scale 1.5 is 21, while 14 at 0.01
    // would round to 0 and is raised to 1.
    auto fontAt = [&](int size) {
        return fonts->Get(
            face, std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * in.scale))));
    };
    int size = std::max(1, in.fontSize);
    if (in.bestFit) {
        // Binary search, relying on larger sizes not fitting once a smaller one fails. From 10 to
        // 40 it tries 25; if that fits, 33, otherwise 17. best starts at the minimum, which is
        // therefore used even when nothing fits.
        int lo = std::max(1, in.minSize), hi = std::max(lo, in.maxSize), best = lo;
        std::vector<std::string> trial;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            TTF_Font* f = fontAt(mid);
            if (!f) break;
            LayOut(f, in.text, wrapAt, trial);
            const Block b = MeasureBlock(f, trial, in.lineSpacing);
            // Width is tested only without wrapping, since wrapped lines have already been broken
            // to the width.
            const bool fits =
                b.height <= heightPx + 0.5f && (wrapAt > 0 || b.width <= widthPx + 0.5f);
            if (fits) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        size = best;
    }
    cache_.resolvedSize = size;
    TTF_Font* f = fontAt(size);
    if (!f) {
        if (!cache_.reportedNoFont)
            Log::Error("Text on " + (OwnerPtr() ? Owner().Path() : std::string("?")) +
                       " has no font to draw with");
        cache_.reportedNoFont = true;
        return;
    }
    LayOut(f, in.text, wrapAt, cache_.lines);
    Block b = MeasureBlock(f, cache_.lines, in.lineSpacing);
    if (in.truncate) {
        Truncate(cache_.lines, b, heightPx);
        // Measured again because a dropped line may have been the widest, and the texture is sized
        // to what remains.
        b = MeasureBlock(f, cache_.lines, in.lineSpacing);
    }
    const int w = b.width, h = static_cast<int>(std::ceil(b.height));
    // Reached with text made only of newlines, for example, whose lines all have width 0.
    if (w <= 0 || h <= 0) return;

    if (!cache_.texture) {
        cache_.texture = std::make_shared<Texture>(w, h);
        cache_.texture->name = "Text";
        cache_.texture->wrapMode = WrapMode::Clamp;
    } else if (cache_.texture->Width() != w || cache_.texture->Height() != h) {
        cache_.texture->Reinitialize(w, h);
    }
    // White everywhere, so filtering at the glyph edges blends towards white, not black; the
    // vertex colour tints it.
    std::span<std::uint8_t> bytes = cache_.texture->MutableRawData();
    // Clearing the alpha also removes the previous text from a reused texture.
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        bytes[i] = bytes[i + 1] = bytes[i + 2] = 255, bytes[i + 3] = 0;
    // Anchors are numbered row by row, three to a row, so the remainder is the column: MiddleRight
    // is 5, and 5 % 3 = 2, right.
    const int column = in.alignment % 3;
    for (std::size_t li = 0; li < cache_.lines.size(); ++li) {
        const std::string& line = cache_.lines[li];
        if (line.empty()) continue;
        SDL_Surface* surface =
            TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) continue;
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        const SDL_PixelFormat* fmt = surface->format;
        // Lines are aligned within the widest one, not the rect: in a 100-pixel texture a 60-pixel
        // line starts at 0, 20 or 40. TextRect then aligns the whole block.
        const int x0 = column == 0 ? 0 : column == 1 ? (w - surface->w) / 2 : w - surface->w;
        const int top = static_cast<int>(std::lround(b.lineSkip * static_cast<float>(li)));
        for (int y = 0; y < surface->h; ++y) {
            // With h = 58, the first row of a line whose top is 20 lands in row 37. Rows outside
            // the texture are skipped, as rounding can push a line past its edge.
            const int row = h - 1 - (top + y);  // texture rows go up from the bottom
            if (row < 0 || row >= h) continue;
            const auto* src =
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
            for (int x = 0; x < surface->w; ++x) {
                const int tx = x0 + x;
                if (tx < 0 || tx >= w) continue;
                std::uint32_t p = 0;
                // Copying the bytes avoids an unaligned read and takes no more than the pixel
                // holds.
                std::memcpy(&p, src + x * fmt->BytesPerPixel, std::min<int>(4, fmt->BytesPerPixel));
                const auto a =
                    static_cast<std::uint8_t>(fmt->Amask ? (p & fmt->Amask) >> fmt->Ashift : 255);
                std::uint8_t& dst = bytes[(static_cast<std::size_t>(row) * w + tx) * 4 + 3];
                // Keeps the stronger coverage, since lines overlap when lineSpacing is small and
                // the clear pixels of one would otherwise erase the glyphs of another.
                dst = std::max(dst, a);
            }
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
    }
    cache_.texture->Apply();
    // Set only once the pixels are done, so each early return above leaves the size at 0 and
    // TextRect empty.
    cache_.textureWidth = w;
    cache_.textureHeight = h;
    ++cache_.rasterCount;
}

Rect Text::TextRect() const {
    const RectTransform* rt = GetRect();
    if (!rt || cache_.textureWidth <= 0 || cache_.textureHeight <= 0) return {};
    // The scale the texture was made at, not the current one, so its size converts back correctly
    // even if the canvas has changed since.
    const float scale = cache_.inputs.scale > 0 ? cache_.inputs.scale : 1;
    const float w = static_cast<float>(cache_.textureWidth) / scale;
    const float h = static_cast<float>(cache_.textureHeight) / scale;
    const Rect r = rt->GetRect();
    const int a = static_cast<int>(alignment);
    const int column = a % 3, row = a / 3;
    const float x = column == 0 ? r.xMin() : column == 1 ? r.center().x - w / 2 : r.xMax() - w;
    // The y axis points up, so the top row is placed from yMax: in a rect from 0 to 100, a block
    // 30 high gets y = 70, 35 or 0. A block taller than the rect spills over on the side away from
    // its anchor.
    const float y = row == 0 ? r.yMax() - h : row == 1 ? r.center().y - h / 2 : r.yMin();
    return {x, y, w, h};
}

void Text::PopulateMesh(UiMesh& mesh, Color32 color) {
    Rebuild();
    const Rect quad = TextRect();
    // The texture may be left from earlier text, so the quad's width decides whether there is
    // anything to draw.
    if (!cache_.texture || quad.width <= 0) return;
    mesh.AddQuad(quad, {0, 0, 1, 1}, color);
}

Vec2 Text::Measure(float wrapWidth) const {
    const float scale = PixelScale();
    // The rect size is stored as 0 because the result doesn't depend on it; the wrap width is
    // compared separately. Resizing the rect alone thus keeps an unwrapped measurement valid.
    Inputs now = CurrentInputs(scale, 0, 0);
    if (cache_.measured && cache_.measuredWrap == wrapWidth &&
        Matches(cache_.measuredFor, scale, 0, 0))
        return cache_.measuredSize;
    cache_.measured = true;
    cache_.measuredFor = std::move(now);
    cache_.measuredWrap = wrapWidth;
    // An empty result is stored first, so a failed measurement is cached too.
    cache_.measuredSize = {};
    FontLibrary* fonts = Fonts();
    if (!fonts || text.empty()) return {};
    // Measures at fontSize even with best fit on, as the fitted size depends on the rect.
    TTF_Font* f = fonts->Get(
        FaceName(),
        std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale))));
    if (!f) return {};
    std::vector<std::string> lines;
    LayOut(f, text, wrapWidth > 0 ? wrapWidth * scale : 0, lines);
    const Block b = MeasureBlock(f, lines, lineSpacing);
    cache_.measuredSize = {static_cast<float>(b.width) / scale, b.height / scale};
    return cache_.measuredSize;
}

float Text::PreferredWidth() const {
    return Measure(0).x;
}

float Text::PreferredHeight() const {
    const RectTransform* rt = GetRect();
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    // The height depends on the rect's current width, so a layout has to settle the width before
    // asking for it.
    return Measure(wrap && rt ? rt->Size().x : 0).y;
}

}  // namespace engine
