#pragma once
// The wardrobe as data: item records (what is worn, its thumbnail, styles and the numbers its
// style points come from), the catalogues that list them, colour palettes and eye outlines.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/AssetRef.h"

enum class EItemStyles : std::int32_t { Classy = 0, Punk = 1 };
enum class ECategoryTier : std::int32_t { None = 0, Low = 5, Mid = 10, High = 20 };
enum class EValueMultiplier : std::int32_t { None = 0, Free = 2, Video = 5, Exp = 10 };

using SpriteAsset = engine::AssetRef<engine::Sprite>;
using TemplateAsset = engine::AssetRef<engine::SceneObject>;
using TextureAsset = engine::AssetRef<engine::Texture>;

// The fields every item record shares, in their authored order.
class DressUpItemBase {
public:
    std::vector<EItemStyles> styles;
    SpriteAsset thumbnail;
    ECategoryTier categoryTier = ECategoryTier::None;
    EValueMultiplier valueMultiplier = EValueMultiplier::None;
    int unlockLevel = 0;

    bool HasStyle(int styleIndex) const;
    int StylePoints() const { return stylePoints; }
    void SetStylePoints(int points) { stylePoints = points; }
    // Style points are tier × kind; kept with the item when the catalogue is authored.
    static int ComputeStylePoints(ECategoryTier tier, EValueMultiplier kind) {
        return static_cast<int>(tier) * static_cast<int>(kind);
    }

protected:
    int stylePoints = 0;
};

// An item worn as a template of sprite meshes (garments, hair).
class DressUpItemPrefab : public DressUpItemBase {
public:
    TemplateAsset item;
    void RefreshStylePoints();
};

// An item worn as a sprite (accessories, bags).
class DressUpItemSprite : public DressUpItemBase {
public:
    SpriteAsset item;
    void RefreshStylePoints();
};

// An item made of several objects, with a name of its own.
class DressUpItemObject : public DressUpItemBase {
public:
    std::string itemName;
    std::vector<TemplateAsset> item;
    void RefreshStylePoints();
};

using DressUpItemPrefabPtr = std::shared_ptr<DressUpItemPrefab>;
using DressUpItemSpritePtr = std::shared_ptr<DressUpItemSprite>;

// Catalogue assets; `name` is the asset's own name (its file name), which with "_" and an
// element's index names that element's item button and unlock entry.
class DressUpItemPrefabCatalogue {
public:
    std::string name;
    std::string sceneName;
    std::vector<DressUpItemPrefabPtr> elements;
    void RefreshStylePoints();
};

class DressUpItemSpriteCatalogue {
public:
    std::string name;
    std::string sceneName;
    std::vector<DressUpItemSpritePtr> elements;
    void RefreshStylePoints();
};

// The same list kept on a scene object instead of an asset.
class DressUpItemObjectCatalogue : public engine::BehaviourOf<DressUpItemObjectCatalogue> {
public:
    std::string sceneName;
    std::vector<std::shared_ptr<DressUpItemObject>> elements;
    void RefreshStylePoints();
};

class ColorPalette {
public:
    std::string name;
    std::vector<engine::Color> colors;
};

class EyeOutlines {
public:
    std::string name;
    std::vector<SpriteAsset> eyeOutlinesOpen;
    std::vector<SpriteAsset> eyeOutlinesClosed;  // entry i is the closed-eye form of open entry i
    std::vector<TextureAsset> eyeLiner;
};

// Plain lists kept with the art; nothing reads them at run time.
class SimpleSpriteList {
public:
    std::string name;
    std::vector<SpriteAsset> sprites;
};
class SimpleTemplateList {
public:
    std::string name;
    std::vector<TemplateAsset> templates;
};
class ImageHolderForParticles {
public:
    std::vector<TextureAsset> ImagesForParticle;
};

// Tags of the accessory lists.
class IndexOfCategory : public engine::BehaviourOf<IndexOfCategory> {
public:
    enum class indexOfCategory : std::int32_t { Earrings = 0, Necless = 1, Sunglasses = 2, Tiara = 3 };
    indexOfCategory Category = indexOfCategory::Earrings;
};

class IndexOfItem : public engine::BehaviourOf<IndexOfItem> {
public:
    int indexOfItem = 0;
    void Awake() override;  // its position among its siblings
};
