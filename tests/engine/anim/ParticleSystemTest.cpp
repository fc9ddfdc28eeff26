// Particle effects in small scenes: bursts and rate, lifetimes, the pool limit, children,
// stopping, activation, simulation space, drawing and repeatability.

#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/AnimationModule.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/ParticleSystemRenderer.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// Fixture for effects in a one-object scene. SetUp puts the animation module on the engine before
// a scene is loaded, Make builds scene "A" and hands back its effect, and the tests then step the
// engine frame by frame and count particles. The exact counts in the tests rest on a step of 1/60
// s per frame.
class ParticleSystemTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallAnimationModule(E());
    }
    // Scene "A" with "Fx" carrying an effect set up by `configure` (before it wakes).
    ParticleSystem& Make(const std::function<void(ParticleSystem&)>& configure) {
        // The scene builder holds `configure` by reference, so it may only run while this call
        // lasts. The values are set inside the builder because bursts and play on awake must be in
        // place when the object wakes.
        LoadScene("A", [&](Scene& s) {
            ParticleSystem& ps = AddParticleSystem(s.CreateObject("Fx"));
            configure(ps);
        });
        return *Fx().GetComponent<ParticleSystem>();
    }
    // Looks the object up in the active scene on each call, so it also gives the right one after
    // Make has loaded "A" again.
    SceneObject& Fx() { return *E().Scenes().ActiveScene()->Find("Fx"); }
};

// A one-shot burst effect.
void Burst(ParticleSystem& ps, int count, float lifetime) {
    // Without a rate the burst is the only source of particles, which keeps the counts exact.
    ps.rateOverTime = 0;
    ps.looping = false;
    // The length of the emission cycle, separate from how long each particle lives.
    ps.duration = 0.5f;
    ps.startLifetime = lifetime;
    // Fires at time 0, that is in the first frame. A range made from a single value always gives
    // that value.
    ps.bursts = {ParticleBurst{0, RandomRange(static_cast<float>(count))}};
}

TEST_F(ParticleSystemTest, ABurstEmitsItsCountAndTheParticlesDieAtTheirLifetime) {
    ParticleSystem& ps = Make([](ParticleSystem& p) { Burst(p, 12, 0.5f); });
    EXPECT_TRUE(ps.IsPlaying());  // play on awake
    E().Frame();
    EXPECT_EQ(ps.ParticleCount(), 12);
    // 29 frames in total put the particles 28 steps past their birth, just short of 0.5 s.
    E().RunFrames(28);
    EXPECT_EQ(ps.ParticleCount(), 12);
    E().RunFrames(2);  // 30 steps after their birth: 0.5 s
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());  // a finished one-shot stops
    EXPECT_FALSE(ps.IsAlive());
}

// Checks the emission total over two cycles of one second, with the rate and the bursts adding up
// independently.
TEST_F(ParticleSystemTest, RateAndRepeatedBurstsFollowTheCycleAndLoop) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.rateOverTime = 30;
        p.duration = 1;
        // Longer than the two seconds that are run, so nothing dies and the count equals all that
        // was emitted.
        p.startLifetime = 10;
        // Five particles at 0.5 s, repeated twice at an interval of 0.25 s: bursts at 0.5 s and
        // 0.75 s, ten particles per cycle.
        p.bursts = {ParticleBurst{0.5f, RandomRange(5), 2, 0.25f}};
    });
    E().RunFrames(60);
    EXPECT_EQ(ps.ParticleCount(), 30 + 10);
    E().RunFrames(60);  // second cycle: the bursts fire again
    EXPECT_EQ(ps.ParticleCount(), 60 + 20);
    EXPECT_TRUE(ps.IsPlaying());
}

TEST_F(ParticleSystemTest, ThePoolCapsTheParticleCount) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        Burst(p, 50, 1);
        p.maxParticles = 20;
    });
    E().Frame();
    EXPECT_EQ(ps.ParticleCount(), 20);
    // A full pool drops the request; live particles are not replaced by new ones.
    ps.Emit(5);
    EXPECT_EQ(ps.ParticleCount(), 20);
    // Sixty steps after their birth the particles reach their lifetime of 1 s and free the pool.
    // Emit then works by hand, although the one-shot effect has run out.
    E().RunFrames(60);
    ps.Emit(5);  // room again once they are gone
    EXPECT_EQ(ps.ParticleCount(), 5);
}

// Play and Stop take a flag for including the children, which is on by default; the second flag of
// Stop also removes the live particles.
TEST_F(ParticleSystemTest, PlayStopAndClearReachChildEffects) {
    LoadScene("A", [](Scene& s) {
        SceneObject& parent = s.CreateObject("LvlUpParticle");
        SceneObject& child = parent.AddChild("Sparks");
        SceneObject& hidden = parent.AddChild("Hidden");
        for (SceneObject* o : {&parent, &child, &hidden}) {
            ParticleSystem& ps = AddParticleSystem(*o);
            // Keeps all three silent until Play is called, so each start seen below comes from a
            // call.
            ps.playOnAwake = false;
            ps.rateOverTime = 60;
            ps.startLifetime = 1;
        }
        hidden.SetActive(false);
    });
    SceneObject& parent = *E().Scenes().ActiveScene()->Find("LvlUpParticle");
    auto* top = parent.GetComponent<ParticleSystem>();
    auto* sparks = parent.Find("Sparks")->GetComponent<ParticleSystem>();
    auto* hidden = parent.Find("Hidden")->GetComponent<ParticleSystem>();

    // With false only the parent's own effect starts, so the sparks must stay idle.
    top->Play(false);
    E().RunFrames(10);
    EXPECT_GT(top->ParticleCount(), 0);
    EXPECT_FALSE(sparks->IsPlaying());

    // Clears only the parent, so the next Play starts it from nothing.
    top->Stop(false, true);
    top->Play();
    EXPECT_TRUE(sparks->IsPlaying());
    EXPECT_TRUE(hidden->IsPlaying());  // starts when its object is shown
    E().RunFrames(10);
    // 60 per second is one particle per frame, hence 10 after 10 frames.
    EXPECT_EQ(sparks->ParticleCount(), 10);
    // The effect counts as playing, but nothing is emitted while its object is inactive.
    EXPECT_EQ(hidden->ParticleCount(), 0);
    // Emission begins now, with no catching up: 10 frames give 10 particles, while the sparks
    // reach 20 in the same time.
    parent.Find("Hidden")->SetActive(true);
    E().RunFrames(10);
    EXPECT_EQ(hidden->ParticleCount(), 10);

    // Stop: no new particles, the live ones finish their lives.
    // Twenty sparks, one per frame, 0 to 19 frames old.
    top->Stop();
    ASSERT_EQ(sparks->ParticleCount(), 20);
    E().RunFrames(45);
    EXPECT_FALSE(sparks->IsPlaying());
    // A stopped effect stays alive until its last particle is gone, so IsPlaying and IsAlive
    // differ here.
    EXPECT_TRUE(sparks->IsAlive());
    EXPECT_EQ(sparks->ParticleCount(), 15);  // 45 to 64 frames old: those of a second are gone
    // The youngest spark is now 60 frames old, exactly its lifetime of one second.
    E().RunFrames(15);
    EXPECT_EQ(sparks->ParticleCount(), 0);
    EXPECT_FALSE(sparks->IsAlive());

    top->Play();
    E().RunFrames(5);
    top->Stop(true, true);
    // Counts can not be negative, so a sum of zero proves that each of the three is empty.
    EXPECT_EQ(top->ParticleCount() + sparks->ParticleCount() + hidden->ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, ActivationPlaysOnAwakeAndDeactivationClears) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        p.rateOverTime = 60;
        p.startLifetime = 2;
    });
    E().RunFrames(10);
    EXPECT_EQ(ps.ParticleCount(), 10);
    // The particles go at once, without a frame in between.
    Fx().SetActive(false);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_FALSE(ps.IsPlaying());
    E().RunFrames(10);
    Fx().SetActive(true);
    EXPECT_TRUE(ps.IsPlaying());
    E().RunFrames(3);
    // The effect starts afresh on activation. The ten frames spent inactive are not made up for,
    // otherwise more than three would appear.
    EXPECT_EQ(ps.ParticleCount(), 3);
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayBehindLocalOnesFollowTheObject) {
    for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
        SCOPED_TRACE(space == SimulationSpace::Local ? "local" : "world");
        ParticleSystem& ps = Make([space](ParticleSystem& p) {
            Burst(p, 1, 5);
            // No speed and a point shape leave the particle where it was born, so only the
            // simulation space decides where it is drawn.
            p.startSpeed = 0;
            p.shape.type = ParticleShapeType::Point;
            p.simulationSpace = space;
        });
        // Moved before the first frame, so the particle is born at (2, 0).
        Fx().GetTransform().SetLocalPosition({2, 0, 0});
        E().Frame();
        Fx().GetTransform().SetLocalPosition({7, 1, 0});
        E().Frame();
        DrawList list;
        Fx().GetComponent<ParticleSystemRenderer>()->Draw(list);
        ASSERT_EQ(list.Vertices().size(), 4u);
        Vec2 centre;
        // The mean of the four corners is the middle of the quad, whatever its size or corner
        // order.
        for (const Vertex& v : list.Vertices()) centre += v.position * 0.25f;
        // A local particle keeps offset zero from the object and moves with it to (7, 1); a world
        // one stays at its birthplace.
        const Vec2 expected = space == SimulationSpace::Local ? Vec2{7, 1} : Vec2{2, 0};
        EXPECT_NEAR(centre.x, expected.x, 1e-4);
        EXPECT_NEAR(centre.y, expected.y, 1e-4);
        EXPECT_EQ(ps.ParticleCount(), 1);
    }
}

TEST_F(ParticleSystemTest, TheRendererDrawsOneTintedQuadPerParticle) {
    ParticleSystem& ps = Make([](ParticleSystem& p) {
        Burst(p, 3, 1);
        p.startSize = 2;
        p.startSpeed = 0;
        p.startColor = Color(1, 0, 0, 1);
        p.colorOverLifetimeEnabled = true;
        // White leaves the red of the start colour unchanged, since the two are multiplied; only
        // the alpha fades.
        p.colorOverLifetime = Gradient::Between(Color(1, 1, 1, 1), Color(1, 1, 1, 0));
        p.sizeOverLifetimeEnabled = true;
        p.sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
    });
    auto* renderer = Fx().GetComponent<ParticleSystemRenderer>();
    renderer->blend = BlendMode::Additive;
    renderer->sortingOrder = 4;
    // The first frame gives birth, the other 30 age the particles to 0.5 s of their 1 s.
    E().RunFrames(31);  // half their lives
    ASSERT_EQ(ps.ParticleCount(), 3);
    DrawList list;
    renderer->Draw(list);
    ASSERT_EQ(list.Vertices().size(), 12u);
    // All quads share one texture and one blend mode, so they must end up in a single batch.
    ASSERT_EQ(list.Batches().size(), 1u);
    EXPECT_EQ(list.Batches()[0].blend, BlendMode::Additive);
    EXPECT_EQ(list.Batches()[0].texture, ParticleSystemRenderer::SoftDotTexture().get());
    const Vertex& v = list.Vertices()[0];
    EXPECT_EQ(v.color.r, 255);
    EXPECT_EQ(v.color.g, 0);
    // Alpha 1 fading to 0 is 0.5 at half life, or 127.5 of 255; the tolerance covers rounding.
    EXPECT_NEAR(v.color.a, 128, 2);
    // Size 2 halved over half the lifetime: a 1 × 1 quad.
    EXPECT_NEAR(Vec2::Distance(list.Vertices()[0].position, list.Vertices()[1].position), 1, 0.02);
    // The dot is white, opaque in the middle and clear at the rim.
    const TexturePtr& dot = ParticleSystemRenderer::SoftDotTexture();
    EXPECT_GT(dot->GetPixel32(dot->Width() / 2, dot->Height() / 2).a, 240);
    EXPECT_EQ(dot->GetPixel32(0, 0).a, 0);
}

// Positions of an effect after a second, in a fresh engine of the given seed.
std::vector<Vec2> RunEffect(std::uint64_t seed, bool drawInBetween) {
    EngineConfig config;
    config.seed = seed;
    Engine engine(config);
    InstallAnimationModule(engine);
    engine.Scenes().Register("A", [](Scene& s) {
        ParticleSystem& ps = AddParticleSystem(s.CreateObject("Fx"));
        // Ranges for speed and lifetime, together with the circle shape, make the outcome depend
        // on random numbers.
        ps.startSpeed = RandomRange(1, 4);
        ps.startLifetime = RandomRange(0.5f, 3);
        ps.shape.type = ParticleShapeType::Circle;
        ps.shape.radius = 2;
        ps.gravityModifier = 0.1f;
        ps.rateOverTime = 40;
    });
    engine.Scenes().LoadScene("A");
    for (int i = 0; i < 60; ++i) {
        engine.Frame();
        if (drawInBetween) engine.Rng().NextU32();  // someone else drawing numbers
    }
    // Copied out as plain values because the engine and its particles end with this function.
    std::vector<Vec2> out;
    for (const Particle& p :
         engine.Scenes().ActiveScene()->Find("Fx")->GetComponent<ParticleSystem>()->Particles())
        out.push_back(p.position);
    return out;
}

// The second run draws extra numbers from the engine's generator between frames. Equal results
// show that a running effect does not depend on who else uses that generator.
TEST(ParticleDeterminism, TheSameSeedGivesTheSameParticles) {
    const auto a = RunEffect(7, false);
    const auto b = RunEffect(7, true);
    // Keeps the comparison from passing on two empty lists. At most 40 are emitted in the second,
    // and some with short lives are already gone.
    ASSERT_GT(a.size(), 20u);
    EXPECT_EQ(a, b);
    // A different seed must change the result, which proves that the seed reaches the effect at
    // all.
    EXPECT_NE(a, RunEffect(8, false));
}

// No frame is run here, so the checks see each particle just as Emit made it, before it moves or
// ages.
TEST(ParticleShapes, EmitFromWhereTheirShapeSays) {
    Engine engine;
    InstallAnimationModule(engine);
    engine.Scenes().Register("A", [](Scene& s) { s.CreateObject("Fx"); });
    engine.Scenes().LoadScene("A");
    SceneObject& fx = *engine.Scenes().ActiveScene()->Find("Fx");
    ParticleSystem& ps = AddParticleSystem(fx);
    ps.playOnAwake = false;
    // With speed 1 the velocity is also the direction, so its components can be compared with
    // sines and cosines.
    ps.startSpeed = 1;
    struct Case {
        ParticleShapeType type;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*check)(const Particle&);
    };
    const Case cases[] = {
        {ParticleShapeType::Point,
         [](const Particle& p) {
             EXPECT_EQ(p.position, Vec2(0, 0));
             EXPECT_NEAR(p.velocity.Length(), 1, 1e-4);
         }},
        {ParticleShapeType::Circle,
         [](const Particle& p) {
             EXPECT_LE(p.position.Length(), 0.5f + 1e-4);
             // Outwards from the centre.
             EXPECT_GE(Vec2::Dot(p.position, p.velocity), -1e-5);
         }},
        {ParticleShapeType::Cone,
         [](const Particle& p) {
             // The cone starts on a flat base along x, reaching one radius to either side of the
             // centre.
             EXPECT_NEAR(p.position.y, 0, 1e-5);
             EXPECT_LE(std::fabs(p.position.x), 0.5f + 1e-4);
             // Directions up to 30 degrees off straight up have a y of at least cos 30°, about
             // 0.866.
             EXPECT_GT(p.velocity.y, std::cos(30 * kDeg2Rad) - 1e-4);  // within the cone
         }},
        {ParticleShapeType::Box,
         [](const Particle& p) {
             // The box is centred on the object: a size of 2 × 0.5 allows offsets of up to 1 and
             // 0.25.
             EXPECT_LE(std::fabs(p.position.x), 1 + 1e-4);
             EXPECT_LE(std::fabs(p.position.y), 0.25f + 1e-4);
             EXPECT_NEAR(p.velocity.x, 0, 1e-5);
             EXPECT_NEAR(p.velocity.y, 1, 1e-5);
         }},
    };
    for (const Case& c : cases) {
        // Removes the previous shape's particles, which would fail the next check and spoil the
        // count of 50.
        ps.Clear();
        ps.shape.type = c.type;
        ps.shape.radius = 0.5f;
        ps.shape.angle = 30;
        ps.shape.boxSize = {2, 0.5f};
        ps.Emit(50);
        ASSERT_EQ(ps.ParticleCount(), 50);
        for (const Particle& p : ps.Particles()) c.check(p);
    }
}

}  // namespace
