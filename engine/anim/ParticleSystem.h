#pragma once
// A particle effect: emits particles from a shape (over time and in bursts), moves them with
// their start speed and gravity, ages them, and colours and sizes them over their lifetime.
// Particles live in a fixed pool of maxParticles. Simulated at the animation phase; drawn by
// the ParticleSystemRenderer on the same object (AddParticleSystem adds both).
//
// Play/Stop/Clear act on the effects of child objects too unless told otherwise. An effect
// with playOnAwake plays whenever its object is activated; deactivating stops and clears it.
// Each Play draws the effect's own random seed from the engine's seeded source (or uses
// randomSeed when set), so a run is repeatable and an effect's particles do not depend on what
// else draws random numbers between its frames.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Gradient.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/time/Random.h"

namespace engine {

class Random;

// A value that is constant or picked at random between two bounds.
struct RandomRange {
    float min = 0;
    float max = 0;
    RandomRange() = default;
    RandomRange(float value) : min(value), max(value) {}  // NOLINT: a constant
    RandomRange(float lo, float hi) : min(lo), max(hi) {}
    float Pick(Random& random) const { return min == max ? min : random.Range(min, max); }
};

struct RandomColor {
    Color min = Color::White();
    Color max = Color::White();
    RandomColor() = default;
    RandomColor(Color c) : min(c), max(c) {}  // NOLINT: a constant
    RandomColor(Color a, Color b) : min(a), max(b) {}
    Color Pick(Random& random) const {
        return min == max ? min : Color::Lerp(min, max, random.Value());
    }
};

struct ParticleBurst {
    float time = 0;  // seconds into each cycle of the effect
    RandomRange count{10};
    int cycles = 1;         // 0: repeats for as long as the effect emits
    float interval = 0.1f;  // between cycles
    float probability = 1;  // chance that a cycle emits at all
};

enum class ParticleShapeType { Point, Circle, Cone, Box };

// Shapes emit along the object's local +y axis turned by `rotation` degrees. Point and circle
// emit outwards within `arc` degrees centred on that axis; a cone emits within `angle` degrees
// of it from a base `radius` wide; a box emits along it from anywhere inside `boxSize`.
struct ParticleShape {
    ParticleShapeType type = ParticleShapeType::Cone;
    float radius = 0.1f;
    float radiusThickness = 1;  // circle: 1 emits from the whole disc, 0 from its edge only
    float angle = 25;           // cone: half angle, degrees
    float arc = 360;            // point and circle
    Vec2 boxSize{1, 1};
    Vec2 position;       // offset of the shape in the object's space
    float rotation = 0;  // degrees, about z
    bool randomDirection = false;
};

enum class SimulationSpace { Local, World };

struct Particle {
    Vec2 position;  // simulation space
    Vec2 velocity;
    float rotation = 0;       // degrees
    float rotationSpeed = 0;  // degrees per second
    float size = 1;
    Color color = Color::White();
    float lifetime = 1;
    float age = 0;
};

class ParticleSystem : public BehaviourOf<ParticleSystem> {
public:
    ParticleSystem() = default;

    // --- Settings (lowerCamel fields, set by the content) -------------------------------------
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;
    float startDelay = 0;
    RandomRange startLifetime{5};
    RandomRange startSpeed{5};
    RandomRange startSize{1};
    RandomRange startRotation{0};  // degrees
    RandomRange rotationSpeed{0};  // degrees per second
    RandomColor startColor{Color::White()};
    float gravityModifier = 0;  // times 9.81 units/s² downwards (world y)
    float rateOverTime = 10;    // particles per second
    std::vector<ParticleBurst> bursts;
    ParticleShape shape;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    bool colorOverLifetimeEnabled = false;
    Gradient colorOverLifetime;
    bool sizeOverLifetimeEnabled = false;
    AnimationCurve sizeOverLifetime;  // multiplier over normalised age 0..1
    int maxParticles = 1000;
    std::uint32_t randomSeed = 0;  // 0: drawn from the engine's random source at each Play
    float simulationSpeed = 1;
    bool unscaledTime = false;

    static constexpr float kGravity = 9.81f;

    // --- Control --------------------------------------------------------------------------
    void Play(bool withChildren = true);
    // Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits now, from the shape, whether playing or not (the pool permitting).
    void Emit(int count);

    bool IsPlaying() const { return run_.playing && !run_.paused; }
    bool IsPaused() const { return run_.paused; }
    bool IsEmitting() const { return run_.playing && run_.emitting; }
    // Playing, or still showing particles.
    bool IsAlive() const { return run_.playing || run_.count > 0; }
    int ParticleCount() const { return run_.count; }
    std::span<const Particle> Particles() const {
        return {run_.particles.data(), static_cast<std::size_t>(run_.count)};
    }
    // Seconds into the current cycle.
    float Time() const { return static_cast<float>(run_.time); }

    // One simulation step; the animation module calls it each frame.
    void Simulate(float seconds);

    // Age fraction helpers used when drawing.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void EnsurePool();
    void EmitOne();
    void EmitWindow(double from, double to, bool inclusive);
    void UpdateParticles(float dt);
    template <typename F>
    void ForEachSystem(bool withChildren, F&& f);

    // What a copy does not take over: a copy starts with an empty pool.
    struct Runtime {
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) { return *this; }
        std::vector<Particle> particles;  // the pool, sized once per maxParticles
        int count = 0;
        bool playing = false;
        bool emitting = false;
        bool paused = false;
        bool startInclusive = true;
        bool seeded = false;
        double time = 0;  // into the cycle
        double delayLeft = 0;
        double emitCarry = 0;  // fraction of a particle owed by the rate
        Random random;
    };
    void PlaySelf();
    void Seed();
    Runtime run_;
};

class SceneObject;
// Adds a ParticleSystem and its ParticleSystemRenderer to the object.
ParticleSystem& AddParticleSystem(SceneObject& object);

}  // namespace engine
