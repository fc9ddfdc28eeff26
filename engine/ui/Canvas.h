#pragma once
// The root of a UI: a component on a root object with a rect transform. The canvas is laid out
// for a reference resolution of 1920 × 1080 scaled to the screen by matching its height: the
// scale factor is screen height / 1080 (screen pixels per canvas unit), and the canvas rect is
// (1080 × screen aspect) × 1080 canvas units. It sits `planeDistance` in front of the camera
// (the main camera unless `worldCamera` is set) and is scaled so canvas units map onto world
// units exactly filling the camera's view, so UI objects have world positions and the camera's
// world <-> screen conversions work for them. It refits when the screen or the camera changes.
//
// Every graphic below a canvas uses the sorting layer and order of its root canvas (or of the
// nearest nested canvas with overrideSorting), and is drawn in hierarchy order inside it.
//
// Canvas reference coordinates (what input scripts use) have their origin at the bottom-left of
// the canvas, y up, 1080 units high.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/HierarchyStamp.h"

namespace engine {

class Camera;
class RectTransform;

enum class CanvasRenderMode {
    CameraFit,   // in front of the camera, filling its view (the default)
    WorldSpace,  // placed like any object; the canvas's own rect and transform are kept
};

class Canvas : public BehaviourOf<Canvas> {
public:
    static constexpr Vec2 kReferenceResolution{1920, 1080};
    // Canvas units per sprite pixel at a sprite's default 100 pixels per unit.
    static constexpr float kReferencePixelsPerUnit = 100;

    CanvasRenderMode renderMode = CanvasRenderMode::CameraFit;
    Vec2 referenceResolution = kReferenceResolution;
    // 0 matches the width, 1 the height (logarithmic blend in between).
    float matchWidthOrHeight = 1;
    float planeDistance = 100;
    Ref<Camera> worldCamera;  // null: the main camera
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases: sort by their own layer and order

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // --- Hierarchy --------------------------------------------------------------------------
    bool IsRootCanvas() const;
    Canvas& RootCanvas();
    const Canvas& RootCanvas() const;
    // The canvas whose sorting its graphics use.
    const Canvas& SortingCanvas() const;
    int SortingLayerIndex() const;
    int SortingOrder() const;

    // --- Fitting ----------------------------------------------------------------------------
    // Places a root camera-fit canvas in front of its camera (the UI module does it twice a
    // frame); only values that differ are set.
    void Refit();
    // Refits the root canvas unless it was fitted this frame for the same screen size.
    void EnsureFitted();
    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The canvas rect's size in canvas units.
    Vec2 CanvasSize() const;
    // The camera that shows this canvas (null when there is none).
    Camera* GetCamera() const;

    // --- Conversions ------------------------------------------------------------------------
    // Screen pixels <-> canvas reference coordinates of this canvas.
    Vec2 ScreenToCanvasPoint(Vec2 screen) const;
    Vec2 CanvasPointToScreen(Vec2 canvasPoint) const;
    // Screen pixels <-> world points on the canvas plane.
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    Vec2 WorldToScreenPoint(Vec3 world) const;

    // The scale factor for a screen size.
    static float ScaleFactorFor(int screenWidth, int screenHeight,
                                Vec2 reference = kReferenceResolution,
                                float matchWidthOrHeight = 1);
    // Screen pixels <-> reference coordinates for the current engine's screen (1080 high).
    static Vec2 ScreenToReference(Vec2 screen);
    static Vec2 ReferenceToScreen(Vec2 reference);

private:
    RectTransform& EnsureRect();
    void Fit(bool reportMissingCamera);
    // The nearest canvas above this one, looked up again when the hierarchy changed.
    Canvas* ParentCanvas() const;
    mutable HierarchyStamp parentStamp_;
    mutable Ref<Canvas> parentCanvas_;
    mutable Ref<Camera> cachedCamera_;
    long fittedFrame_ = -1;
    int fittedWidth_ = 0;
    int fittedHeight_ = 0;
    bool reportedNoCamera_ = false;
};

}  // namespace engine
