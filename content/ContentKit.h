#pragma once
// Small helpers the scene builders share: camera, canvas, rects, images, texts and buttons.

#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"

namespace engine {
class Image;
class Text;
class Button;
class Canvas;
}  // namespace engine

namespace content {

// Project-wide sorting layers, back to front.
void SetGameSortingLayers();

// The main camera and the scene's event system.
engine::SceneObject& AddMainCamera(engine::Scene& scene, engine::Color background = {0.98f, 0.93f, 0.95f, 1});
engine::SceneObject& AddCanvas(engine::Scene& scene, const std::string& name = "Canvas",
                               const std::string& sortingLayer = "UI", int order = 0);

// A child with a rect: anchors, pivot, anchored position and size (canvas units).
engine::SceneObject& AddRect(engine::SceneObject& parent, const std::string& name, engine::Vec2 anchorMin,
                             engine::Vec2 anchorMax, engine::Vec2 position = {}, engine::Vec2 size = {},
                             engine::Vec2 pivot = {0.5f, 0.5f});
// A child filling its parent.
engine::SceneObject& AddStretch(engine::SceneObject& parent, const std::string& name);
// A child of a fixed size centred at a point relative to the parent's centre.
engine::SceneObject& AddCentered(engine::SceneObject& parent, const std::string& name, engine::Vec2 position,
                                 engine::Vec2 size);

engine::SpritePtr Art(const std::string& path);
engine::Image& AddImage(engine::SceneObject& object, const std::string& spritePath,
                        engine::Color color = engine::Color::White());
engine::Text& AddText(engine::SceneObject& object, const std::string& text, int size,
                      engine::Color color = {0.12f, 0.16f, 0.3f, 1}, bool bold = false);
// Nine-slice drawing with the same border on every side (sprite pixels).
void MakeSliced(engine::Image& image, float border);
// A button with the game's button art and a label.
engine::Button& AddLabelButton(engine::SceneObject& parent, const std::string& name, const std::string& label,
                               engine::Vec2 position, engine::Vec2 size = {360, 120});

}  // namespace content
