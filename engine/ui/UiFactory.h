#pragma once
// Small helpers for scene builders:
//
//   SceneObject& canvas = CreateCanvas(scene);                      // "Canvas", 1920 x 1080
//   reference CreateEventSystem(scene);                                       // one per scene
//   SceneObject& popUps = CreateUiObject(canvas, "PopUps");
//   Stretch(popUps);                                                // fills the canvas
//   SceneObject& ok = CreateUiObject(popUps, "ButtonOk", {300, 120}, {0, -200});
//   ok.AddComponent<Image>().sprite = ...;
//   ok.AddComponent<Button>().onClick.AddPersistentListener(menu, "ClosePopUpMenu",
//   Ref<Object>(popUp));

#include <string>

#include "engine/core/Math.h"

namespace engine {

class Scene;
class SceneObject;

// A root object with a rect transform and a Canvas of that sorting layer and order.
SceneObject& CreateCanvas(Scene& scene, std::string name = "Canvas",
                          std::string sortingLayer = "Default", int sortingOrder = 0);
// A root object "EventSystem" with the EventSystem behaviour.
SceneObject& CreateEventSystem(Scene& scene);
// A child with a rect transform: centred anchors and pivot, the given size and position.
SceneObject& CreateUiObject(SceneObject& parent, std::string name, Vec2 size = {100, 100},
                            Vec2 anchoredPosition = {});
// Anchors at the parent's corners with no offsets: the rect fills its parent.
void Stretch(SceneObject& object);

}  // namespace engine
