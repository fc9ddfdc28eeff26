#pragma once
// A UI test scene: the UI module, a main camera at the origin (10.8 world units tall), a root
// "Canvas" and an "EventSystem". Pointer helpers take canvas reference coordinates (1080 high,
// origin bottom-left) and run one frame per event.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiModule.h"
#include "support/TestEngine.h"

namespace ui_test {

inline void ExpectNear(engine::Vec2 a, engine::Vec2 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

class UiTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::InstallUiModule(E());
    }

    // Camera, canvas and event system, then whatever `build` adds under the canvas.
    engine::Scene& UiScene(
        std::function<void(engine::Scene&, engine::SceneObject& canvas)> build = {}) {
        return LoadScene("Ui", [build = std::move(build)](engine::Scene& s) {
            auto& cam = s.CreateObject("Main Camera");
            cam.SetTag("MainCamera");
            cam.GetTransform().SetLocalPosition({0, 0, -10});
            cam.AddComponent<engine::Camera>();
            engine::SceneObject& canvas = engine::CreateCanvas(s);
            engine::CreateEventSystem(s);
            if (build) build(s, canvas);
        });
    }

    engine::SceneObject& CanvasObject() { return *E().Scenes().ActiveScene()->Find("Canvas"); }
    engine::Canvas& TheCanvas() { return *CanvasObject().GetComponent<engine::Canvas>(); }
    engine::Camera& TheCamera() {
        return *E().Scenes().ActiveScene()->Find("Main Camera")->GetComponent<engine::Camera>();
    }

    static engine::Vec2 Screen(engine::Vec2 reference) {
        return engine::Canvas::ReferenceToScreen(reference);
    }
    void Down(engine::Vec2 reference) {
        E().GetInput().QueuePointerDown(Screen(reference));
        E().Frame();
    }
    void Move(engine::Vec2 reference) {
        E().GetInput().QueuePointerMove(Screen(reference));
        E().Frame();
    }
    void Up(engine::Vec2 reference) {
        E().GetInput().QueuePointerUp(Screen(reference));
        E().Frame();
    }
    void Tap(engine::Vec2 reference) {
        Down(reference);
        Up(reference);
    }
    // Press, move in `steps` frames to the end point, release there.
    void DragPath(engine::Vec2 from, engine::Vec2 to, int steps = 5) {
        Down(from);
        for (int i = 1; i <= steps; ++i)
            Move(engine::Vec2::Lerp(from, to, static_cast<float>(i) / steps));
        Up(to);
    }
};

}  // namespace ui_test
