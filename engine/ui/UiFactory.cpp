/*
 * Wraps the usual calls that set up UI objects, so scene code gets an object with its rect
 * transform, size and UI component in one step.
 */
#include "engine/ui/UiFactory.h"

#include "engine/core/SceneObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace engine {

SceneObject& CreateCanvas(Scene& scene, std::string name, std::string sortingLayer,
                          int sortingOrder) {
    SceneObject& object = scene.CreateObject(std::move(name));
    object.AddRectTransform().SetSizeDelta(Canvas::kReferenceResolution);
    auto& canvas = object.AddComponent<Canvas>();
    canvas.sortingLayerName = std::move(sortingLayer);
    canvas.sortingOrder = sortingOrder;
    return object;
}

SceneObject& CreateEventSystem(Scene& scene) {
    SceneObject& object = scene.CreateObject("EventSystem");
    object.AddComponent<EventSystem>();
    return object;
}

SceneObject& CreateUiObject(SceneObject& parent, std::string name, Vec2 size,
                            Vec2 anchoredPosition) {
    SceneObject& child = parent.AddChild(std::move(name));
    RectTransform& rect = child.AddRectTransform();
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(anchoredPosition);
    return child;
}

void Stretch(SceneObject& object) {
    // Also meant for objects that CreateUiObject already gave a rect transform, so this relies on
    // AddRectTransform coping with an existing one.
    RectTransform& rect = object.AddRectTransform();
    rect.SetAnchors({0, 0}, {1, 1});
    // A size left over from CreateUiObject, such as its default 100 x 100, has to be zeroed for
    // the rect to match its parent.
    rect.SetSizeDelta({0, 0});
    rect.SetAnchoredPosition({0, 0});
}

}  // namespace engine
