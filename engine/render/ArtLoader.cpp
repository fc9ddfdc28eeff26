/*
 * Turns PNG and SVG files into textures and sprites, and gives sized or option-specific variants
 * their own entries in Resources. Files are decoded in Rasterise, which yields the pixels plus the
 * rectangle they cover in SVG units; the sprite path needs that rectangle to turn a pivot in SVG
 * space into a fraction of the sprite. An SVG's size comes from a text scan of its opening tag,
 * done before SDL_image draws it. A variant is registered as a factory under a key built from path
 * and options, then loaded by that key.
 */
#include "engine/render/ArtLoader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace fs = std::filesystem;

SvgSpriteOptions SvgSpriteOptions::BodyFrame(float density, float svgUnitsPerWorldUnit) {
    SvgSpriteOptions o;
    o.pixelsPerSvgUnit = density > 0 ? density : 1;
    // Scaling by the density cancels it out of the world size: a part 300 SVG units wide is 600 px
    // at density 2 and 600 / 200 = 3 world units, the same as 300 / 100 at density 1. Non-positive
    // arguments fall back to 1 and 100.
    o.pixelsPerUnit = o.pixelsPerSvgUnit * (svgUnitsPerWorldUnit > 0 ? svgUnitsPerWorldUnit : 100);
    o.pivot = Vec2{500, 2600};
    return o;
}

// --- viewBox ----------------------------------------------------------------------------------

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}

// Numbers separated by spaces and/or commas.
std::vector<float> ParseNumbers(std::string_view text) {
    std::vector<float> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        if (i >= text.size()) break;
        float v = 0;
        const char* begin = text.data() + i;
        // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over
        // here.
        if (*begin == '+') ++begin;
        const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v);
        // Parsing stops at the first thing that isn't a number and keeps what came before, so
        // "240px" gives just 240. A successful parse consumes at least one character, which keeps
        // the loop moving.
        if (ec != std::errc()) break;
        out.push_back(v);
        i = static_cast<std::size_t>(end - text.data());
    }
    return out;
}

// The value of an attribute of a start tag (text between '<svg' and '>').
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
    std::size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string_view::npos) {
        // Whitespace must come before the name, so looking for "width" doesn't match inside
        // "stroke-width".
        const bool startsWord = pos > 0 && std::isspace(static_cast<unsigned char>(tag[pos - 1]));
        std::size_t i = pos + name.size();
        // Moves past this match before any continue below; otherwise find would return the same
        // position forever.
        pos = i;
        if (!startsWord) continue;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const char quote = tag[i++];
        const std::size_t end = tag.find(quote, i);
        if (end == std::string_view::npos) return std::nullopt;
        // The result is a view into the caller's text and is valid only as long as that text is.
        return tag.substr(i, end - i);
    }
    return std::nullopt;
}

// A length in user units ("240", "240px"); none for percentages and other units.
std::optional<float> Length(std::string_view text) {
    const auto numbers = ParseNumbers(text);
    if (numbers.empty()) return std::nullopt;
    if (text.find('%') != std::string_view::npos) return std::nullopt;
    return numbers.front();
}

}  // namespace

std::optional<Rect> ParseSvgViewBox(std::string_view text) {
    // The first element named svg, outside comments.
    std::size_t start = 0;
    for (;;) {
        start = text.find('<', start);
        if (start == std::string_view::npos) return std::nullopt;
        // Comments are skipped whole, so an svg tag written inside one isn't taken for the root.
        // An unclosed comment means there is no element to find.
        if (text.substr(start, 4) == "<!--") {
            const std::size_t close = text.find("-->", start + 4);
            if (close == std::string_view::npos) return std::nullopt;
            start = close + 3;
            continue;
        }
        // The character after "<svg" must end the name, which rejects longer element names that
        // merely begin with it. At the end of the text it is '\0', which also fails the test.
        const char next = start + 4 < text.size() ? text[start + 4] : '\0';
        if (text.substr(start, 4) == "<svg" &&
            (std::isspace(static_cast<unsigned char>(next)) || next == '>' || next == '/'))
            break;
        ++start;
    }
    const std::size_t end = text.find('>', start);
    if (end == std::string_view::npos) return std::nullopt;
    // The tag text keeps the whitespace that follows "<svg"; Attribute relies on it to accept the
    // first attribute.
    const std::string_view tag = text.substr(start + 4, end - start - 4);
    if (const auto vb = Attribute(tag, "viewBox")) {
        const auto n = ParseNumbers(*vb);
        // A viewBox without exactly four numbers, or with a size that isn't positive, falls
        // through to width and height. With viewBox "0 0 0 50", width "240px" and height "120" the
        // result is {0, 0, 240, 120}.
        if (n.size() == 4 && n[2] > 0 && n[3] > 0) return Rect{n[0], n[1], n[2], n[3]};
    }
    const auto w = Attribute(tag, "width"), h = Attribute(tag, "height");
    if (w && h) {
        const auto wl = Length(*w), hl = Length(*h);
        if (wl && hl && *wl > 0 && *hl > 0) return Rect{0, 0, *wl, *hl};
    }
    return std::nullopt;
}

namespace {

std::optional<std::string> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsSvg(const fs::path& file) {
    std::string ext = file.extension().string();
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg";
}

// Surface rows run top-down; textures keep their bottom row first.
TexturePtr ToTexture(SDL_Surface* surface, const std::string& name) {
    // RGBA32 means the bytes lie in R, G, B, A order on any endianness. The caller still owns the
    // surface passed in; only the converted copy is freed here.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    auto texture = std::make_shared<Texture>(rgba->w, rgba->h);
    texture->name = name;
    const auto bytes = texture->MutableRawData();
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    // Rows are copied one at a time because the surface's pitch may be larger than width x 4, and
    // because the order is reversed: with a height of 3, surface row 0 goes to texture row 2.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(bytes.data() + static_cast<std::size_t>(rgba->h - 1 - y) * row,
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::size_t>(y) * rgba->pitch,
                    row);
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    texture->Apply();
    return texture;
}

// A null texture marks a failed load; viewBox is only meaningful when the texture is set.
struct Raster {
    TexturePtr texture;
    Rect viewBox;  // in SVG units (PNG: its pixel grid)
};

// width/height: fit the SVG into them; 0: density pixels per SVG unit.
Raster Rasterise(const fs::path& file, float density, int width, int height) {
    Raster out;
    const std::string name = file.stem().string();
    if (!IsSvg(file)) {
        SDL_Surface* s = IMG_Load(file.string().c_str());
        if (!s) {
            Log::Error("Could not read the image " + file.string() + ": " + IMG_GetError());
            return out;
        }
        // ToTexture leaves the surface alive, so its size can still be read for the viewBox before
        // it is freed.
        out.texture = ToTexture(s, name);
        out.viewBox = {0, 0, static_cast<float>(s->w), static_cast<float>(s->h)};
        SDL_FreeSurface(s);
        return out;
    }
    const auto text = ReadFile(file);
    if (!text) {
        Log::Error("Could not read " + file.string());
        return out;
    }
    const auto viewBox = ParseSvgViewBox(*text);
    if (!viewBox) {
        Log::Error("Not an SVG with a size: " + file.string());
        return out;
    }
    if (width <= 0 || height <= 0) {
        // Used when either dimension isn't positive. The minimum of 1 keeps tiny drawings
        // loadable: a viewBox 0.3 wide at density 1 would otherwise round to 0 pixels.
        width = std::max(1, static_cast<int>(std::lround(viewBox->width * density)));
        height = std::max(1, static_cast<int>(std::lround(viewBox->height * density)));
    }
    // The stream reads straight from the string without copying it, so text must stay alive until
    // the SVG has been drawn.
    SDL_RWops* rw = SDL_RWFromConstMem(text->data(), static_cast<int>(text->size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    // IMG_LoadSizedSVG_RW doesn't close its source, so it is closed here whether or not drawing
    // succeeded.
    if (rw) SDL_RWclose(rw);
    if (!s || s->w <= 0 || s->h <= 0) {
        Log::Error("Could not rasterise " + file.string() + ": " + IMG_GetError());
        if (s) SDL_FreeSurface(s);
        return out;
    }
    out.texture = ToTexture(s, name);
    out.viewBox = *viewBox;
    SDL_FreeSurface(s);
    return out;
}

// Builds the suffix that separates cached variants of one path. BodyFrame(2) gives a key starting
// "?d=2&ppu=200" and ending "&pivot=500,2600"; without a pivot that last part is left out. A new
// field in SvgSpriteOptions that affects the result must be added here too, or variants differing
// only in it would share an entry.
std::string OptionsKey(const SvgSpriteOptions& o) {
    std::ostringstream key;
    key << "?d=" << o.pixelsPerSvgUnit << "&ppu=" << o.pixelsPerUnit
        << "&f=" << static_cast<int>(o.filter);
    if (o.pivot) key << "&pivot=" << o.pivot->x << "," << o.pivot->y;
    return key.str();
}

}  // namespace

std::optional<Rect> ReadSvgViewBox(const fs::path& file) {
    const auto text = ReadFile(file);
    return text ? ParseSvgViewBox(*text) : std::nullopt;
}

TexturePtr LoadTextureFile(const fs::path& file, int width, int height) {
    if (!fs::is_regular_file(file)) {
        Log::Error("Art not found: " + file.string());
        return nullptr;
    }
    return Rasterise(file, 1, width, height).texture;
}

SpritePtr LoadSpriteFile(const fs::path& file, const SvgSpriteOptions& options) {
    if (!fs::is_regular_file(file)) {
        Log::Error("Art not found: " + file.string());
        return nullptr;
    }
    const float density = options.pixelsPerSvgUnit > 0 ? options.pixelsPerSvgUnit : 1;
    Raster r = Rasterise(file, density, 0, 0);
    if (!r.texture) return nullptr;
    r.texture->filterMode = options.filter;
    const Rect& vb = r.viewBox;
    // Pivot from SVG user space (y down) to a fraction of the rect (y up); it may lie outside.
    Vec2 pivot{0.5f, 0.5f};
    // For a viewBox of 400 2400 200 100 and a pivot of (500, 2600), x is (500 - 400) / 200 = 0.5
    // and y is (2400 + 100 - 2600) / 100 = -1, one full height below the sprite's bottom edge.
    // Density plays no part in it.
    if (options.pivot)
        pivot = {(options.pivot->x - vb.x) / vb.width,
                 (vb.y + vb.height - options.pivot->y) / vb.height};
    const Rect rect{0, 0, static_cast<float>(r.texture->Width()),
                    static_cast<float>(r.texture->Height())};
    auto sprite = Sprite::Create(r.texture, rect, pivot, options.pixelsPerUnit);
    sprite->name = file.stem().string();
    return sprite;
}

void RegisterArtLoaders(Resources& resources) {
    resources.RegisterLoader<Texture>({".svg", ".png"},
                                      [](const fs::path& file, std::string_view path) {
                                          auto t = LoadTextureFile(file);
                                          // Replaces the file stem set by Rasterise with the
                                          // resource path.
                                          if (t) t->name = std::string(path);
                                          return t;
                                      });
    resources.RegisterLoader<Sprite>({".svg", ".png"}, [](const fs::path& file, std::string_view) {
        return LoadSpriteFile(file);
    });
}

SpritePtr LoadSprite(Resources& resources, std::string_view path, const SvgSpriteOptions& options) {
    // Default options use the plain path, so this shares its entry with a direct Load of the
    // sprite.
    if (options == SvgSpriteOptions{}) return resources.Load<Sprite>(path);
    const std::string key = std::string(path) + OptionsKey(options);
    const auto type = std::type_index(typeid(Sprite));
    if (!resources.HasFactory(type, key)) {
        // The file is looked up with the plain path, since the key's suffix isn't part of any file
        // name. When nothing is found no factory is registered, so a later call searches again.
        const auto file = resources.FindFile(type, path);
        if (!file) {
            Log::Warning("Asset not found: " + std::string(path));
            return nullptr;
        }
        // The factory holds its own copies of the file path and options, because it can run after
        // this call's arguments are gone.
        resources.RegisterFactory<Sprite>(
            key, [file = *file, options] { return LoadSpriteFile(file, options); });
    }
    return resources.Load<Sprite>(key);
}

TexturePtr LoadTexture(Resources& resources, std::string_view path, int width, int height) {
    // Without two positive dimensions there is no size to key on, so the plain path's entry is
    // used.
    if (width <= 0 || height <= 0) return resources.Load<Texture>(path);
    const std::string key =
        std::string(path) + "?size=" + std::to_string(width) + "x" + std::to_string(height);
    const auto type = std::type_index(typeid(Texture));
    if (!resources.HasFactory(type, key)) {
        const auto file = resources.FindFile(type, path);
        if (!file) {
            Log::Warning("Asset not found: " + std::string(path));
            return nullptr;
        }
        resources.RegisterFactory<Texture>(key,
                                           [file = *file, width, height, name = std::string(path)] {
                                               auto t = LoadTextureFile(file, width, height);
                                               // Each size has its own key, such as
                                               // "art/patterns/Dots?size=128x128", but the texture
                                               // is named by the plain path.
                                               if (t) t->name = name;
                                               return t;
                                           });
    }
    return resources.Load<Texture>(key);
}

}  // namespace engine
