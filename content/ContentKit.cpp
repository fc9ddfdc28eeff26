/*
 * Builds the common pieces of a scene by creating objects, adding engine components and filling in
 * their fields. The UI helpers are layered: AddStretch and AddCentered are AddRect with fixed
 * anchors, and AddLabelButton combines a centred rect, a sliced image and a stretched text. They
 * return references to what they made, so a scene builder can go on adjusting it or hang children
 * on it. Sprites come through Art, which depends on the current engine.
 */
#include "content/ContentKit.h"

#include "engine/core/Engine.h"
#include "engine/render/ArtLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace content {

using engine::SceneObject;
using engine::Vec2;

void SetGameSortingLayers() {
    engine::SortingLayers::Set({"Background", "Default", "Character", "Face", "MakeUp", "Tools", "UI", "PopUps",
                                "Loading"});
}

SceneObject& AddMainCamera(engine::Scene& scene, engine::Color background) {
    SceneObject& camera = scene.CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.GetTransform().SetLocalPosition({0, 0, -10});
    auto& c = camera.AddComponent<engine::Camera>();
    c.backgroundColor = background;
    // Every scene has its own event system, as it has its own camera.
    scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
    return camera;
}

SceneObject& AddCanvas(engine::Scene& scene, const std::string& name, const std::string& sortingLayer, int order) {
    SceneObject& canvas = scene.CreateObject(name);
    canvas.AddRectTransform();
    auto& c = canvas.AddComponent<engine::Canvas>();
    c.sortingLayerName = sortingLayer;
    c.sortingOrder = order;
    return canvas;
}

// Size is a delta on top of the span between the anchors. With equal anchors it is the size
// itself; with anchors 0 to 1, zero fills the parent and -40 leaves 20 units free on each side
// around a centred pivot.
SceneObject& AddRect(SceneObject& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                     Vec2 size, Vec2 pivot) {
    SceneObject& o = parent.AddChild(name);
    auto& r = o.AddRectTransform();
    r.SetAnchors(anchorMin, anchorMax);
    r.SetPivot(pivot);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(position);
    return o;
}

SceneObject& AddStretch(SceneObject& parent, const std::string& name) {
    return AddRect(parent, name, {0, 0}, {1, 1});
}

SceneObject& AddCentered(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size) {
    return AddRect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
}

// Gives null when no engine is current, so callers have to cope with an image that has no sprite.
engine::SpritePtr Art(const std::string& path) {
    engine::Engine* e = engine::Engine::CurrentOrNull();
    return e ? e->Assets().Load<engine::Sprite>(path) : nullptr;
}

engine::Image& AddImage(SceneObject& object, const std::string& spritePath, engine::Color color) {
    auto& image = object.AddComponent<engine::Image>();
    // An empty path skips the lookup, for images meant to show just a colour.
    if (!spritePath.empty()) image.sprite = Art(spritePath);
    image.color = color;
    return image;
}

engine::Text& AddText(SceneObject& object, const std::string& text, int size, engine::Color color, bool bold) {
    auto& t = object.AddComponent<engine::Text>();
    t.text = text;
    t.fontSize = size;
    t.color = color;
    t.alignment = engine::TextAnchor::MiddleCenter;
    t.fontStyle = bold ? engine::FontStyle::Bold : engine::FontStyle::Normal;
    // The label must not take pointer hits, or it would cover the button image it lies on.
    t.raycastTarget = false;
    return t;
}

void MakeSliced(engine::Image& image, float border) {
    image.type = engine::Image::Type::Sliced;
    // The type is already Sliced at this point, but without a sprite there is nowhere to keep the
    // border. The sprite therefore has to be set before this call.
    if (!image.sprite) return;
    // A sliced copy of the sprite (same texture), so the cached art itself stays as it is.
    auto sliced = std::make_shared<engine::Sprite>(*image.sprite);
    for (float& b : sliced->border) b = border;
    image.sprite = std::move(sliced);
}

engine::Button& AddLabelButton(SceneObject& parent, const std::string& name, const std::string& label, Vec2 position,
                               Vec2 size) {
    SceneObject& o = AddCentered(parent, name, position, size);
    MakeSliced(AddImage(o, "art/ui/Button"), 40);
    auto& button = o.AddComponent<engine::Button>();
    SceneObject& text = AddStretch(o, "Text");
    // The font size follows the button height, cut to a whole number: the default height of 120
    // gives 48.
    AddText(text, label, static_cast<int>(size.y * 0.4f), engine::Color::White(), true);
    return button;
}

}  // namespace content
