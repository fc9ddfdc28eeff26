/*
 * Turns the live particles of the ParticleSystem on the same object into textured quads in the
 * draw list. Each Draw settles one texture, UV rectangle and aspect ratio for the whole batch,
 * then builds four corners per particle from its position, size and rotation. Nothing is kept
 * between frames except the shared dot texture.
 */
#include "engine/anim/ParticleSystemRenderer.h"

#include <cmath>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

const TexturePtr& ParticleSystemRenderer::SoftDotTexture() {
    // Built on the first call and shared by every renderer afterwards.
    static const TexturePtr dot = [] {
        constexpr int kSize = 32;
        auto texture = std::make_shared<Texture>(kSize, kSize);
        texture->name = "ParticleSoftDot";
        std::vector<Color32> pixels(static_cast<std::size_t>(kSize * kSize));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Sampling at pixel centres keeps the dot symmetric: x = 0 gives -0.969 and x = 31
                // gives +0.969.
                const float dx = (x + 0.5f) / kSize * 2 - 1;
                const float dy = (y + 0.5f) / kSize * 2 - 1;
                const float d = Clamp01(std::sqrt(dx * dx + dy * dy));
                const float falloff = 1 - d;
                // Smooth towards the rim so the dot has no visible edge.
                const float alpha = falloff * falloff * (3 - 2 * falloff);
                // The colour stays white even where alpha is 0, so only alpha shapes the dot and
                // the tint is unaffected.
                pixels[static_cast<std::size_t>(y * kSize + x)] = {255, 255, 255,
                                                                   FloatToByte(alpha)};
            }
        texture->SetPixels32(pixels);
        texture->Apply();
        return texture;
    }();
    return dot;
}

void ParticleSystemRenderer::Draw(DrawList& out) {
    const ParticleSystem* system = GetComponent<ParticleSystem>();
    if (!system || system->ParticleCount() == 0) return;

    DrawList::State state;
    state.blend = blend;
    Rect uv{0, 0, 1, 1};
    float aspect = 1;  // width over height of the picture
    // A sprite without a texture counts as no sprite, so the plain texture or the dot is used.
    if (sprite && sprite->GetTexture()) {
        state.texture = sprite->GetTexture().get();
        uv = sprite->UvRect();
        const Rect r = sprite->GetRect();
        if (r.height > 0) aspect = r.width / r.height;
    } else if (texture) {
        state.texture = texture.get();
        if (texture->Height() > 0)
            aspect = static_cast<float>(texture->Width()) / texture->Height();
    } else {
        state.texture = SoftDotTexture().get();
    }

    const bool local = system->simulationSpace == SimulationSpace::Local;
    const Affine2D toWorld = local ? GetTransform().LocalToWorld() : Affine2D{};
    for (const Particle& p : system->Particles()) {
        const float size = system->SizeOf(p);
        // Written as a negation so that a NaN size is skipped too.
        if (!(size > 0)) continue;
        const Color color = system->ColorOf(p);
        if (color.a <= 0) continue;
        const float hy = size * 0.5f;
        // Size is the height; the width follows the picture. Size 1 with a 64x32 picture gives hy
        // = 0.5 and hx = 1.
        const float hx = hy * aspect;
        // Most effects never turn their particles: skip the trigonometry for them.
        const float r = p.rotation * kDeg2Rad;
        const float c = r == 0 ? 1.0f : std::cos(r);
        const float s = r == 0 ? 0.0f : std::sin(r);
        const Vec2 ax{hx * c, hx * s};   // half width along the particle's x
        const Vec2 ay{-hy * s, hy * c};  // half height along its y
        Vec2 corners[4] = {p.position - ax - ay, p.position - ax + ay, p.position + ax + ay,
                           p.position + ax - ay};
        // Transforming the corners, not just the centre, lets the object's rotation and scale act
        // on the quad itself.
        if (local)
            for (Vec2& corner : corners) corner = toWorld.Apply(corner);
        out.AddQuad(state, corners, uv, ToColor32(color));
    }
}

}  // namespace engine
