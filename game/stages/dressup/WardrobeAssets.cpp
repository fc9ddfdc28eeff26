/*
 * Turns JSON files into wardrobe catalogues, colour palettes and eye outlines for the engine's
 * resource system. Four loaders are registered for the same .json extension, and each accepts a
 * file only when its "type" field carries the loader's own type name; otherwise it returns null.
 * The two catalogue loaders share one template that reads the common item fields first and the
 * worn asset after. Unknown enum values and colours of the wrong shape are replaced by a default,
 * with a warning that names the asset path.
 */
#include "game/stages/dressup/WardrobeAssets.h"

#include <fstream>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace wardrobe {

using nlohmann::json;
using engine::Log;

// A file that can't be opened or has another type gives null without a log line, because with
// several loaders on one extension a mismatch is normal. Broken JSON is logged as an error.
std::shared_ptr<json> ReadJsonAsset(const std::filesystem::path& file, const char* expectedType) {
    std::ifstream in(file);
    if (!in) return nullptr;
    auto doc = std::make_shared<json>(json::parse(in, nullptr, /*allow_exceptions=*/false));
    if (doc->is_discarded()) {
        Log::Error("Not valid JSON: " + file.string());
        return nullptr;
    }
    if (!doc->is_object() || !doc->contains("type") || (*doc)["type"] != expectedType) return nullptr;
    return doc;
}

// Accepts an HTML colour string or an array of three or four numbers: [1, 0.5, 0] becomes red 1,
// green 0.5, blue 0 with alpha 1. Any other shape gives white and a warning.
engine::Color ParseColor(const json& value, const std::string& where) {
    engine::Color c = engine::Color::White();
    if (value.is_string()) {
        if (!engine::Color::TryParseHtml(value.get<std::string>(), c))
            Log::Warning("Bad colour " + value.dump() + " in " + where);
    } else if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        c = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
             value.size() == 4 ? value[3].get<float>() : 1.0f};
    } else {
        Log::Warning("Bad colour " + value.dump() + " in " + where);
    }
    return c;
}

namespace {

// Takes an enum by number or by name. For a tier, 10 and "Mid" both give Mid, while 1 matches no
// entry and gives None with a warning. The fallback is the first entry of names, so the list must
// not be empty and its order matters.
template <typename E>
E ParseEnum(const json& value, std::initializer_list<std::pair<const char*, E>> names,
            const std::string& where) {
    if (value.is_number_integer()) {
        const int v = value.get<int>();
        for (const auto& [n, e] : names)
            if (static_cast<int>(e) == v) return e;
    } else if (value.is_string()) {
        for (const auto& [n, e] : names)
            if (value.get<std::string>() == n) return e;
    }
    Log::Warning("Unknown value " + value.dump() + " in " + where);
    return names.begin()->second;
}

// An unknown style isn't dropped: it becomes Classy, the first entry. A value that isn't an array
// gives no styles.
std::vector<EItemStyles> ParseStyles(const json& value, const std::string& where) {
    std::vector<EItemStyles> styles;
    if (!value.is_array()) return styles;
    for (const auto& s : value)
        styles.push_back(ParseEnum<EItemStyles>(s, {{"Classy", EItemStyles::Classy}, {"Punk", EItemStyles::Punk}}, where));
    return styles;
}

// A missing key and a value of another type both give an empty string.
std::string Str(const json& item, const char* key) {
    auto it = item.find(key);
    return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Core fields of an item record; style points come from the file, or from tier × kind when the
// file leaves them out.
void ReadCore(const json& e, DressUpItemBase& item, const std::string& where) {
    item.styles = ParseStyles(e.value("styles", json::array()), where);
    item.thumbnail = SpriteAsset(Str(e, "thumbnail"));
    item.categoryTier = ParseTier(e.value("categoryTier", json(0)), where);
    item.valueMultiplier = ParseMultiplier(e.value("valueMultiplier", json(0)), where);
    item.unlockLevel = e.value("unlockLevel", 0);
    // Must come after tier and multiplier are set. High with Exp gives 20 * 10 = 200 when the file
    // has no stylePoints; a number in the file wins even if it differs.
    item.SetStylePoints(e.contains("stylePoints")
                            ? e["stylePoints"].get<int>()
                            : DressUpItemBase::ComputeStylePoints(item.categoryTier, item.valueMultiplier));
}

std::string AssetName(std::string_view assetPath) {
    const auto slash = assetPath.rfind('/');
    return std::string(slash == std::string_view::npos ? assetPath : assetPath.substr(slash + 1));
}

// Both catalogue kinds read alike; they differ in what an item wears.
template <typename Catalogue, typename Item, typename Worn>
void RegisterCatalogueLoader(engine::Resources& resources) {
    // Any catalogue type other than the prefab one takes the sprite name, so a third kind needs
    // its own case here. The lambda may keep the pointer because string literals live for the
    // whole program.
    const char* type = std::is_same_v<Catalogue, DressUpItemPrefabCatalogue> ? "DressUpItemPrefabCatalogue"
                                                                             : "DressUpItemSpriteCatalogue";
    resources.RegisterLoader<Catalogue>({".json"}, [type](const std::filesystem::path& file, std::string_view path) {
        auto doc = ReadJsonAsset(file, type);
        // A typed empty pointer, not nullptr, so that both returns deduce the same lambda type.
        if (!doc) return std::shared_ptr<Catalogue>();
        auto cat = std::make_shared<Catalogue>();
        cat->name = AssetName(path);
        cat->sceneName = Str(*doc, "sceneName");
        for (const auto& e : doc->value("elements", json::array())) {
            auto item = std::make_shared<Item>();
            ReadCore(e, *item, std::string(path));
            item->item = Worn(Str(e, "item"));
            // File order becomes the element index, which is part of button and unlock names, so
            // reordering a file shifts them.
            cat->elements.push_back(std::move(item));
        }
        return cat;
    });
}

}  // namespace

ECategoryTier ParseTier(const json& value, const std::string& where) {
    return ParseEnum<ECategoryTier>(value,
                                    {{"None", ECategoryTier::None}, {"Low", ECategoryTier::Low},
                                     {"Mid", ECategoryTier::Mid}, {"High", ECategoryTier::High}},
                                    where);
}

EValueMultiplier ParseMultiplier(const json& value, const std::string& where) {
    return ParseEnum<EValueMultiplier>(
        value,
        {{"None", EValueMultiplier::None}, {"Free", EValueMultiplier::Free},
         {"Video", EValueMultiplier::Video}, {"Exp", EValueMultiplier::Exp}},
        where);
}

void RegisterWardrobeAssetLoaders(engine::Resources& resources) {
    RegisterCatalogueLoader<DressUpItemPrefabCatalogue, DressUpItemPrefab, TemplateAsset>(resources);
    RegisterCatalogueLoader<DressUpItemSpriteCatalogue, DressUpItemSprite, SpriteAsset>(resources);
    resources.RegisterLoader<ColorPalette>(
        {".json"}, [](const std::filesystem::path& file, std::string_view path) {
            auto doc = ReadJsonAsset(file, "ColorPalette");
            if (!doc) return std::shared_ptr<ColorPalette>();
            auto palette = std::make_shared<ColorPalette>();
            palette->name = AssetName(path);
            // A colour of the wrong shape still takes its place as white, so the indices of later
            // colours hold.
            for (const auto& c : doc->value("colors", json::array()))
                palette->colors.push_back(ParseColor(c, std::string(path)));
            return palette;
        });
    resources.RegisterLoader<EyeOutlines>(
        {".json"}, [](const std::filesystem::path& file, std::string_view path) {
            auto doc = ReadJsonAsset(file, "EyeOutlines");
            if (!doc) return std::shared_ptr<EyeOutlines>();
            auto outlines = std::make_shared<EyeOutlines>();
            outlines->name = AssetName(path);
            for (const auto& s : doc->value("eyeOutlinesOpen", json::array()))
                outlines->eyeOutlinesOpen.emplace_back(s.get<std::string>());
            for (const auto& s : doc->value("eyeOutlinesClosed", json::array()))
                outlines->eyeOutlinesClosed.emplace_back(s.get<std::string>());
            for (const auto& s : doc->value("eyeLiner", json::array()))
                outlines->eyeLiner.emplace_back(s.get<std::string>());
            // With 5 open and 4 closed outlines, open entry 4 has no partner; the asset is still
            // returned after the warning.
            if (outlines->eyeOutlinesOpen.size() != outlines->eyeOutlinesClosed.size())
                Log::Warning("Eye outlines " + std::string(path) + ": open and closed lists differ in length");
            return outlines;
        });
}

}  // namespace wardrobe
