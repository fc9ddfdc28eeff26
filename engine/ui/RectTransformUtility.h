#pragma once
// Screen, world and rect-local conversions for UI objects, through the camera of the object's
// canvas (the main camera for objects outside a canvas).

#include "engine/core/Math.h"

namespace engine {

class Camera;
class SceneObject;

namespace RectTransformUtility {

// The world bounds of an object's rect (its four world corners); an empty rect without one.
Rect WorldRect(const SceneObject& rectObject);
// The camera that shows the object.
Camera* CameraFor(const SceneObject& object);
// The world point under a screen point, on the plane of the object.
Vec3 ScreenPointToWorldPoint(const SceneObject& object, Vec2 screen);
Vec2 WorldToScreenPoint(const SceneObject& object, Vec3 world);
// The point in the object's local space (its rect's coordinates); false when the object's
// transform can't be inverted (scaled to zero).
bool ScreenPointToLocalPointInRectangle(const SceneObject& rectObject, Vec2 screen, Vec2& local);
bool RectangleContainsScreenPoint(const SceneObject& rectObject, Vec2 screen);

}  // namespace RectTransformUtility
}  // namespace engine
