#!/usr/bin/env python3
"""Writes the wardrobe catalogues and the six default outfits under assets/resources/.

This is the authoring tool of the wardrobe: edit the tables below and run it again. It stores
each item's style points as tier x kind, the way the game reads them.
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "resources"
TIER = {"None": 0, "Low": 5, "Mid": 10, "High": 20}
KIND = {"None": 0, "Free": 2, "Video": 5, "Exp": 10}

# name: (asset kind, label shown in the level-up pop-up, items)
# item: (template or sprite name, styles, tier, kind, unlock level)
C, P, CP = ["Classy"], ["Punk"], ["Classy", "Punk"]
PREFAB, SPRITE = "DressUpItemPrefabCatalogue", "DressUpItemSpriteCatalogue"
CATALOGUES = {
    "Hair": (PREFAB, "Hair", [
        ("Hair1S", C, "Low", "Free", 0), ("Hair2", C, "Mid", "Free", 0),
        ("Hair3", C, "Mid", "Video", 0), ("Hair4", C, "High", "Exp", 3),
        ("Hair5", P, "Low", "Free", 0), ("Hair6", P, "Mid", "Video", 0),
        ("Hair7", P, "High", "Exp", 4), ("Hair8", P, "Mid", "Free", 0),
        ("Hair9", C, "Mid", "Exp", 2), ("Hair10", P, "High", "Exp", 5)]),
    "Blouses": (PREFAB, "Blouse", [
        ("Blouse1Style1", C, "Low", "Free", 0), ("Blouse1Style2", C, "Mid", "Free", 0),
        ("Blouse1Style3", C, "Mid", "Video", 0), ("Blouse1Style4", C, "High", "Exp", 3),
        ("Blouse1Style5", P, "Low", "Free", 0), ("Blouse1Style6", P, "High", "Exp", 6)]),
    "Dresses": (PREFAB, "Dress", [
        ("Dress1Style1", C, "Low", "Free", 0), ("Dress2Style1", C, "Mid", "Free", 0),
        ("Dress3Style1", C, "Mid", "Video", 0), ("Dress4Style1", C, "High", "Exp", 2),
        ("Dress1Style2", P, "Low", "Free", 0), ("Dress2Style2", P, "Mid", "Video", 0),
        ("Dress3Style2", P, "High", "Exp", 4), ("Dress4Style2", CP, "High", "Exp", 7)]),
    "Jackets": (PREFAB, "Jacket", [
        ("ZJacket1Style1", P, "Low", "Free", 0), ("ZJacket1Style2", P, "Mid", "Video", 0),
        ("ZJacket1Style3", P, "High", "Exp", 5), ("FurCoat1Style1", C, "Mid", "Free", 0),
        ("FurCoat1Style2", C, "High", "Video", 0), ("FurCoat1Style3", C, "High", "Exp", 8)]),
    "Pants": (PREFAB, "Trousers", [
        ("Pants1Style1", C, "Low", "Free", 0), ("Pants1Style2", C, "Mid", "Free", 0),
        ("Pants1Style3", C, "Mid", "Exp", 3), ("Jeans1Style1", P, "Low", "Free", 0),
        ("Jeans1Style2", P, "Mid", "Video", 0), ("Jeans1Style3", P, "High", "Exp", 4)]),
    "Shirts": (PREFAB, "Shirt", [
        ("Shirt1Style1", C, "Low", "Free", 0), ("Shirt1Style2", C, "Mid", "Video", 0),
        ("Shirt1Style3", C, "High", "Exp", 5), ("Shirt2Style1", P, "Low", "Free", 0),
        ("Shirt2Style2", P, "Mid", "Free", 0), ("Shirt2Style3", P, "High", "Exp", 2)]),
    "Shoes": (PREFAB, "Shoes", [
        ("HighHeels1Style1", C, "Mid", "Free", 0), ("HighHeels1Style2", C, "High", "Exp", 4),
        ("Snickers1Style1", CP, "Low", "Free", 0), ("Snickers1Style2", P, "Mid", "Video", 0),
        ("Boots1Style1", P, "Mid", "Free", 0), ("Boots1Style2", P, "High", "Exp", 6)]),
    "Shorts": (PREFAB, "Shorts", [
        ("Shorts1Style1", P, "Low", "Free", 0), ("Shorts1Style2", P, "Mid", "Video", 0),
        ("ShortsLong1Style1", C, "Low", "Free", 0), ("ShortsLong1Style2", C, "Mid", "Exp", 3),
        ("ShortsWide1Style1", CP, "Mid", "Free", 0), ("ShortsWide1Style2", P, "High", "Exp", 7)]),
    "Socks": (PREFAB, "Socks", [
        ("SocksLong1Style1", P, "Low", "Free", 0), ("SocksLong1Style2", P, "Mid", "Video", 0),
        ("SocksLong1Style3", P, "High", "Exp", 5), ("PantyHoes1Style1", C, "Low", "Free", 0),
        ("PantyHoes1Style2", C, "Mid", "Free", 0), ("PantyHoes1Style3", CP, "High", "Exp", 2)]),
    "Skirts": (PREFAB, "Skirt", [
        ("SkirtStyle1_1", C, "Low", "Free", 0), ("SkirtStyle1_2", C, "Mid", "Video", 0),
        ("SkirtStyle1_3", P, "Mid", "Free", 0), ("Dress5Style1", C, "Mid", "Exp", 3),
        ("Dress5Style2", P, "High", "Video", 0), ("Dress5Style3", P, "High", "Exp", 6)]),
    "Bags": (SPRITE, "Bag", [
        ("Bags01", C, "Low", "Free", 0), ("Bags02", C, "Mid", "Video", 0),
        ("Bags03", C, "High", "Exp", 4), ("Bags04", P, "Low", "Free", 0),
        ("Bags05", P, "Mid", "Free", 0), ("PamPams01", P, "High", "Exp", 3)]),
    "Earrings": (SPRITE, "Earrings", [
        ("Earrings01", C, "Low", "Free", 0), ("Earrings02", C, "Mid", "Free", 0),
        ("Earrings03", C, "High", "Exp", 2), ("Earrings04", P, "Low", "Free", 0),
        ("Earrings05", P, "Mid", "Video", 0), ("Earrings06", P, "High", "Exp", 5)]),
    "Necklaces": (SPRITE, "Necklace", [
        ("Necklace01", C, "Low", "Free", 0), ("Necklace02", C, "Mid", "Video", 0),
        ("Necklace03", C, "High", "Exp", 6), ("Necklace04", P, "Low", "Free", 0),
        ("Necklace05", P, "Mid", "Free", 0), ("Necklace06", P, "High", "Exp", 3)]),
    "Sunglasses": (SPRITE, "Sunglasses", [
        ("Sunglasses01", C, "Low", "Free", 0), ("Sunglasses02", C, "Mid", "Exp", 2),
        ("Sunglasses03", CP, "Mid", "Video", 0), ("Sunglasses04", P, "Low", "Free", 0),
        ("Sunglasses05", P, "High", "Video", 0), ("Sunglasses06", P, "High", "Exp", 7)]),
    "Tiaras": (SPRITE, "Tiara", [
        ("Tiara01", C, "Low", "Free", 0), ("Tiara02", C, "Mid", "Free", 0),
        ("Tiara03", C, "High", "Exp", 4), ("Tiara04", P, "Low", "Free", 0),
        ("Tiara05", P, "Mid", "Video", 0), ("Tiara06", P, "High", "Exp", 8)]),
}

# Default outfit per player (0 classy, 1 punk) and home-screen character: slot -> (catalogue, index)
OUTFITS = {
    (0, 0): {"hairPrefab": ("Hair", 0), "dressPrefab": ("Dresses", 0), "shoesPrefab": ("Shoes", 0)},
    (0, 1): {"hairPrefab": ("Hair", 1), "blousePrefab": ("Blouses", 0), "pantsPrefab": ("Pants", 0),
             "shoesPrefab": ("Shoes", 2)},
    (0, 2): {"hairPrefab": ("Hair", 0), "blousePrefab": ("Blouses", 1), "skirtPrefab": ("Skirts", 0),
             "socksPrefab": ("Socks", 3), "shoesPrefab": ("Shoes", 0), "earringsSprite": ("Earrings", 0)},
    (1, 0): {"hairPrefab": ("Hair", 4), "shirtPrefab": ("Shirts", 3), "pantsPrefab": ("Pants", 3),
             "shoesPrefab": ("Shoes", 4)},
    (1, 1): {"hairPrefab": ("Hair", 7), "dressPrefab": ("Dresses", 4), "socksPrefab": ("Socks", 0),
             "shoesPrefab": ("Shoes", 2), "jacketPrefab": ("Jackets", 0)},
    (1, 2): {"hairPrefab": ("Hair", 4), "shirtPrefab": ("Shirts", 4), "shortsPrefab": ("Shorts", 0),
             "socksPrefab": ("Socks", 0), "shoesPrefab": ("Shoes", 4), "bagSprite": ("Bags", 3)},
}
# Make-up palettes (RGBA hex), per style where the stage offers different colours.
PALETTES = {
    "EyeColors": ["#2EC2FEFF", "#3C8D2FFF", "#7A4A24FF", "#5B6C8FFF", "#8E44ADFF", "#1ABC9CFF"],
    "EyeShadowClassy": ["#F4B6C2FF", "#D8A7B1FF", "#B5CDE6FF", "#E8D3A9FF", "#C9A0DCFF", "#F7CAC9FF"],
    "EyeShadowPunk": ["#2B2B2BFF", "#FF1F8EFF", "#8A2BE2FF", "#7FFF00FF", "#C0C0C0FF", "#4B0082FF"],
    "EyeLiner": ["#000000FF", "#3B2F2FFF", "#1F3A93FF", "#6C3483FF", "#0B6E4FFF", "#808080FF"],
    "Mascara": ["#000000FF", "#4A2C2AFF", "#1F3A93FF", "#8A2BE2FF", "#FF1F8EFF", "#2E8B57FF"],
    "BlushClassy": ["#F8A5B0FF", "#F4C2C2FF", "#E6A8D7FF", "#FFB7A5FF", "#F49AC2FF", "#FFD1DCFF"],
    "BlushPunk": ["#FF1F8EFF", "#C71585FF", "#8A2BE2FF", "#FF6F61FF", "#B03060FF", "#DA70D6FF"],
    "LipstickClassy": ["#C2185BFF", "#E57373FF", "#F06292FF", "#AD1457FF", "#D81B60FF", "#FFAB91FF"],
    "LipstickPunk": ["#1B1B1BFF", "#6A0DADFF", "#FF1F8EFF", "#8B0000FF", "#00A86BFF", "#4B0082FF"],
}

SLOTS = ["earringsSprite", "neclessSprite", "sunglassesSprite", "tiaraSprite", "hairPrefab",
         "blousePrefab", "jacketPrefab", "dressPrefab", "pantsPrefab", "shoesPrefab", "shirtPrefab",
         "skirtPrefab", "shortsPrefab", "socksPrefab", "bagSprite"]


def write(path, doc):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(doc, indent=2) + "\n")


def main():
    for name, (kind, label, items) in CATALOGUES.items():
        folder = "wardrobe" if kind == PREFAB else "accessories"
        elements = []
        for art, styles, tier, value, level in items:
            elements.append({
                "styles": styles,
                "item": f"prefabs/{art}" if kind == PREFAB else f"art/{folder}/{art}",
                "thumbnail": f"art/thumbnails/{art}",
                "stylePoints": TIER[tier] * KIND[value],
                "categoryTier": tier,
                "valueMultiplier": value,
                "unlockLevel": level,
            })
        write(ROOT / "CharacterData" / f"{name}.json",
              {"type": kind, "sceneName": label, "elements": elements})
    for name, colors in PALETTES.items():
        write(ROOT / "Palettes" / f"{name}.json", {"type": "ColorPalette", "colors": colors})
    write(ROOT / "EyeOutlines" / "EyeOutlines.json", {
        "type": "EyeOutlines",
        "eyeOutlinesOpen": [f"art/face/EyeOutlineOpen{i}" for i in range(1, 4)],
        "eyeOutlinesClosed": [f"art/face/EyeOutlineClosed{i}" for i in range(1, 4)],
        "eyeLiner": [f"art/makeup/EyeLiner{i}" for i in range(1, 4)],
    })
    for (player, character), outfit in OUTFITS.items():
        doc = {"type": "CharacterDressUpData"}
        for slot in SLOTS:
            entry = outfit.get(slot)
            doc[slot] = {"catalogue": entry[0], "index": entry[1]} if entry else None
        write(ROOT / "HomeScreenCharacterData" / str(player) / f"{character}.json", doc)


if __name__ == "__main__":
    main()
