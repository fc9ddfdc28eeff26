/*
 * Builds a one-canvas painting scene, drives it with queued pointer and touch events, and reads
 * the painted bytes back. A test calls MakeCanvas first, because that sets canvasObject_, which
 * Undo() and CanvasObject() dereference. The input helpers turn canvas pixels into screen points,
 * queue one event and run one frame, so a press and its release land in different frames. Px,
 * Painted and CountColour look at the canvas's own pixel buffer, not at the rendered screen.
 */
#pragma once
// A tiny painting scene: the main camera and a 5.12 x 5.12 quad (mesh filter, mesh renderer,
// mesh collider, canvas) centred in view. With the default 1920 x 1080 screen and orthographic
// size 5.4, one canvas pixel of a 256 x 256 image is two screen pixels, so canvas pixel (x, y)
// is under screen point (2x + 705, 2y + 285).

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "game/paint/PaintUndoManager.h"
#include "game/paint/PaintUtils.h"
#include "game/paint/Tintora.h"
#include "support/TestEngine.h"

namespace paint_test {

struct CanvasOptions {
    // Side of the square drawing image. Screen() assumes 256, so a test with another size needs
    // its own point mapping.
    int size = 256;
    bool collider = true;
    bool meshFilter = true;
    std::string shader = "Unlit/Transparent";
    std::string materialName = "Canvas";
    bool drawingTexture = true;  // SetDrawingTexture with a transparent white image
    bool undo = false;           // a PaintUndoManager on the canvas object
};

class CanvasTest : public testing_support::EngineTest {
protected:
    // Builds the scene; `configure` runs on the canvas before it wakes (as scene data would).
    Tintora::Tintora& MakeCanvas(CanvasOptions options = {},
                                 std::function<void(Tintora::Tintora&)> configure = {}) {
        LoadScene("PaintTest", [this, options, configure](engine::Scene& scene) {
            auto& cameraObject = scene.CreateObject("Main Camera");
            cameraObject.SetTag("MainCamera");
            cameraObject.GetTransform().SetPosition({0, 0, -10});
            cameraObject.AddComponent<engine::Camera>();

            auto& quad = scene.CreateObject("Canvas");
            const float half = 2.56f;
            if (options.meshFilter)
                quad.AddComponent<engine::MeshFilter>().mesh =
                    engine::Mesh::Quad({-half, -half, 2 * half, 2 * half});
            auto& renderer = quad.AddComponent<engine::MeshRenderer>();
            renderer.material = std::make_shared<engine::Material>(options.shader);
            renderer.material->name = options.materialName;
            if (options.collider) quad.AddComponent<engine::MeshCollider>();
            auto& canvas = quad.AddComponent<Tintora::Tintora>();
            canvas.drawEnabled = true;
            if (options.drawingTexture)
                canvas.SetDrawingTexture(Tintora::PaintUtils::GenerateColoredTex(
                    options.size, options.size, {1, 1, 1, 0}));
            if (options.undo) quad.AddComponent<Tintora::PaintUndoManager>();
            // Runs after the drawing texture and undo manager are in place, so the callback can
            // override anything set above, drawEnabled included.
            if (configure) configure(canvas);
            canvasObject_ = &quad;
        });
        return *canvasObject_->GetComponent<Tintora::Tintora>();
    }

    // Valid only when the scene was made with options.undo set; otherwise there is no manager to
    // dereference.
    Tintora::PaintUndoManager& Undo() {
        return *canvasObject_->GetComponent<Tintora::PaintUndoManager>();
    }
    engine::SceneObject& CanvasObject() { return *canvasObject_; }

    // The quad covers 512 x 512 screen pixels from (704, 284), so the extra one in 705 and 285
    // aims at the middle of a canvas pixel: (10, 20) gives (725, 325).
    static engine::Vec2 Screen(float px, float py) { return {2 * px + 705, 2 * py + 285}; }

    engine::Input& In() { return E().GetInput(); }
    void Press(float px, float py) {
        In().QueuePointerDown(Screen(px, py));
        E().Frame();
    }
    void MoveTo(float px, float py) {
        In().QueuePointerMove(Screen(px, py));
        E().Frame();
    }
    void Release(float px, float py) {
        In().QueuePointerUp(Screen(px, py));
        E().Frame();
    }
    void TouchDown(int finger, float px, float py) {
        In().QueueTouchDown(finger, Screen(px, py));
        E().Frame();
    }
    void TouchMove(int finger, float px, float py) {
        In().QueueTouchMove(finger, Screen(px, py));
        E().Frame();
    }
    void TouchUp(int finger, float px, float py) {
        In().QueueTouchUp(finger, Screen(px, py));
        E().Frame();
    }

    // Rows are stored one after another, four bytes a pixel: in a 256-wide image (3, 2) starts at
    // byte (2 * 256 + 3) * 4 = 2060. The point must lie inside the image.
    static const std::uint8_t* Px(const Tintora::Tintora& c, int x, int y) {
        return &c.pixels[(static_cast<std::size_t>(y) * c.texWidth + x) * 4];
    }
    // An exact match on all four channels, alpha included, with no tolerance for blending or
    // rounding.
    static bool Painted(const Tintora::Tintora& c, int x, int y, engine::Color32 colour) {
        const std::uint8_t* p = Px(c, x, y);
        return p[0] == colour.r && p[1] == colour.g && p[2] == colour.b && p[3] == colour.a;
    }
    static int CountColour(const Tintora::Tintora& c, engine::Color32 colour) {
        int n = 0;
        for (int y = 0; y < c.texHeight; ++y)
            for (int x = 0; x < c.texWidth; ++x) n += Painted(c, x, y, colour);
        return n;
    }

    // Not owned. It is null until MakeCanvas runs and follows the latest scene that MakeCanvas
    // built.
    engine::SceneObject* canvasObject_ = nullptr;
};

}  // namespace paint_test
