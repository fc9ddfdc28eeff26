#pragma once
// A small headless render set-up: a 200 x 100 surface and a camera at the origin showing
// 20 x 10 world units, so one world unit is 10 pixels and the world origin is pixel (100, 50).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "support/TestEngine.h"

namespace render_test {

inline constexpr int kWidth = 200;
inline constexpr int kHeight = 100;
inline constexpr float kPixelsPerUnit = 10;

inline engine::TexturePtr SolidTexture(engine::Color32 c, int w = 10, int h = 10) {
    auto t = std::make_shared<engine::Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->SetPixel32(x, y, c);
    t->Apply();
    return t;
}

// A 1 x 1 world unit sprite (10 x 10 pixels) of one colour.
inline engine::SpritePtr SolidSprite(engine::Color32 c, engine::Vec2 pivot = {0.5f, 0.5f}) {
    auto t = SolidTexture(c);
    return engine::Sprite::Create(t, {0, 0, 10, 10}, pivot, kPixelsPerUnit);
}

// Pixels compare within a tolerance per channel (software rasterising rounds differently).
inline bool NearWithin(engine::Color32 a, engine::Color32 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}
inline bool Near(engine::Color32 a, engine::Color32 b) {
    return NearWithin(a, b, 3);
}

inline std::string Str(engine::Color32 c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

inline constexpr engine::Color32 kRed{255, 0, 0, 255};
inline constexpr engine::Color32 kGreen{0, 255, 0, 255};
inline constexpr engine::Color32 kBlue{0, 0, 255, 255};
inline constexpr engine::Color32 kWhite{255, 255, 255, 255};
inline constexpr engine::Color32 kBackground{0, 0, 0, 255};

class RenderTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        module_ =
            &engine::InstallRenderModule(E(), engine::RenderConfig::Headless(kWidth, kHeight));
    }
    // A scene with a camera (and whatever `build` adds).
    engine::Scene& Scene(std::function<void(engine::Scene&)> build) {
        return LoadScene("Test", [build = std::move(build)](engine::Scene& s) {
            auto& cam = s.CreateObject("Main Camera");
            cam.SetTag("MainCamera");
            auto& c = cam.AddComponent<engine::Camera>();
            c.orthographicSize = 5;
            c.backgroundColor = engine::Color::Black();
            if (build) build(s);
        });
    }
    engine::SpriteRenderer& AddSprite(engine::Scene& s, const std::string& name,
                                      engine::SpritePtr sprite, engine::Vec2 position = {}) {
        auto& o = s.CreateObject(name);
        o.GetTransform().SetLocalPosition(position);
        auto& r = o.AddComponent<engine::SpriteRenderer>();
        r.sprite = std::move(sprite);
        return r;
    }
    // Renders a frame and returns its pixels.
    engine::FramePixels Render() {
        E().Frame();
        return module_->ReadPixels();
    }
    // The pixel at a world point.
    static engine::Color32 AtWorld(const engine::FramePixels& f, float x, float y) {
        return f.At(static_cast<int>(kWidth / 2 + x * kPixelsPerUnit),
                    static_cast<int>(kHeight / 2 + y * kPixelsPerUnit));
    }
    engine::RenderModule& Module() { return *module_; }

    engine::RenderModule* module_ = nullptr;
};

}  // namespace render_test
