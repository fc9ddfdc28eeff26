/*
 * Simulates a 2D particle effect in a pool whose first run_.count entries are the live particles.
 * Play, Stop and Pause mostly set flags in run_, which Simulate reads on its next step. Simulate
 * first ages and moves the live particles, then cuts the elapsed time into windows within a cycle;
 * EmitWindow turns each window into a number of EmitOne calls. The pool must be sized and the
 * random generator seeded before anything is emitted, which both PlaySelf and Emit take care of.
 * ColorOf and SizeOf work out the current look from a particle's age without changing it.
 */
#include "engine/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationModule.h"
#include "engine/anim/ParticleSystemRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;
// A step longer than this many cycles of a looping effect only emits for the last ones.
constexpr int kMaxCyclesPerStep = 16;

// Angles run counterclockwise from +x, so 0 points right and 90 points up.
Vec2 Direction(float degrees) {
    const float r = degrees * kDeg2Rad;
    return {std::cos(r), std::sin(r)};
}
Vec2 Rotate(Vec2 v, float degrees) {
    const float r = degrees * kDeg2Rad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

ParticleSystem& AddParticleSystem(SceneObject& object) {
    ParticleSystem& system = object.AddComponent<ParticleSystem>();
    if (!object.GetComponent<ParticleSystemRenderer>())
        object.AddComponent<ParticleSystemRenderer>();
    return system;
}

template <typename F>
void ParticleSystem::ForEachSystem(bool withChildren, F&& f) {
    // A system with no owner has no hierarchy to search, so the call applies to itself alone.
    if (!withChildren || !OwnerPtr()) {
        f(*this);
        return;
    }
    // Children's effects too, also those of inactive children: they start when shown.
    for (ParticleSystem* system : Owner().GetComponentsInChildren<ParticleSystem>(true)) f(*system);
}

// A nonzero randomSeed repeats the same sequence on each fresh start. Zero draws 64 bits from the
// engine's generator, or uses 1 when no engine exists.
void ParticleSystem::Seed() {
    std::uint64_t seed = randomSeed;
    if (seed == 0) {
        Engine* engine = Engine::CurrentOrNull();
        seed = engine ? (static_cast<std::uint64_t>(engine->Rng().NextU32()) << 32 |
                         engine->Rng().NextU32())
                      : 1;
    }
    run_.random.Seed(seed);
    run_.seeded = true;
}

void ParticleSystem::Play(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& s) { s.PlaySelf(); });
}

void ParticleSystem::PlaySelf() {
    // Resuming keeps the time, delay and carry where they were.
    if (run_.paused) {
        run_.paused = false;
        return;
    }
    if (run_.playing) return;  // already running: Play does not restart it
    EnsurePool();
    Seed();
    run_.playing = true;
    run_.emitting = true;
    // Lets bursts at time 0 fire in the first window, which would otherwise exclude its start.
    run_.startInclusive = true;
    run_.time = 0;
    run_.delayLeft = std::max(0.0f, startDelay);
    run_.emitCarry = 0;
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEachSystem(withChildren, [clear](ParticleSystem& s) {
        // Without clear, particles already alive go on moving and ageing, because Simulate updates
        // them whether or not the system is playing.
        s.run_.playing = false;
        s.run_.emitting = false;
        s.run_.paused = false;
        if (clear) s.run_.count = 0;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& s) {
        // Marking a dead system as paused would make the next Play merely lift the pause instead
        // of starting it.
        if (s.IsAlive()) s.run_.paused = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& s) { s.run_.count = 0; });
}

// Works on a stopped system too. Seeding happens once, so repeated calls continue the random
// sequence rather than repeat it.
void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    EnsurePool();
    if (!run_.seeded) Seed();
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EnsurePool() {
    const int size = std::max(0, maxParticles);
    if (static_cast<int>(run_.particles.size()) == size) return;
    run_.particles.resize(static_cast<std::size_t>(size));
    // Shrinking cuts off the particles at the end; the count must not exceed the pool size, since
    // loops index up to it.
    run_.count = std::min(run_.count, size);
}

void ParticleSystem::OnEnable() {
    if (AnimationModule* module = FindAnimationModule()) module->Register(*this);
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    if (Engine* engine = Engine::CurrentOrNull())
        if (auto* module = engine->GetModule<AnimationModule>()) module->Unregister(*this);
    // Clears the playing and paused flags as well as the particles, so that enabling again makes
    // PlaySelf start from the beginning.
    Stop(false, true);
}

// --- Simulation -------------------------------------------------------------------------------

void ParticleSystem::Simulate(float seconds) {
    if (run_.paused) return;
    const double dt = static_cast<double>(seconds) * simulationSpeed;
    // Written this way to reject NaN along with negative steps. A step of 0 passes and can still
    // fire bursts at time 0.
    if (!(dt >= 0)) return;
    if (static_cast<int>(run_.particles.size()) != std::max(0, maxParticles)) EnsurePool();
    // Runs before emission, so new particles are not aged by the step that creates them.
    UpdateParticles(static_cast<float>(dt));
    if (run_.playing && run_.emitting) {
        double step = dt;
        if (run_.delayLeft > 0) {
            run_.delayLeft -= step;
            // Time left over after the delay counts as emission time: a delay of 0.3 and a step of
            // 0.5 leave 0.2.
            step = run_.delayLeft < 0 ? -run_.delayLeft : 0;
            if (run_.delayLeft < 0) run_.delayLeft = 0;
        }
        if (run_.delayLeft <= 0 && (step > 0 || run_.startInclusive)) {
            // The lower bound keeps the loop below advancing when duration is 0.
            const double cycle = std::max(1e-3f, duration);
            double from = run_.time;
            double to = from + step;
            // Whole cycles beyond the last few would be emitted and die in the same step.
            if (looping && to - from > kMaxCyclesPerStep * cycle) {
                // With a 1 second cycle at time 0.25, a step of 20 gives 20.25. That becomes
                // 15.25, so 15 full cycles and a last window to 0.25 are emitted, and the effect
                // ends at the same phase as without the cut.
                from = 0;
                to = std::fmod(to, cycle) + (kMaxCyclesPerStep - 1) * cycle;
                run_.startInclusive = true;
            }
            // With a 2 second cycle at 1.5, a step of 1 gives the windows 1.5 to 2 and 0 to 0.5.
            // Landing exactly on the cycle end also opens the next cycle, so its bursts at 0 fire
            // in this step.
            while (true) {
                if (to < cycle) {
                    EmitWindow(from, to, run_.startInclusive);
                    run_.startInclusive = false;
                    run_.time = to;
                    break;
                }
                EmitWindow(from, cycle, run_.startInclusive);
                run_.startInclusive = false;
                if (!looping) {
                    run_.time = cycle;
                    // Only emission ends here; playing stays set until the last particle is gone.
                    run_.emitting = false;
                    break;
                }
                to -= cycle;
                from = 0;
                run_.time = 0;
                run_.startInclusive = true;  // the next cycle's bursts at 0 fire again
            }
        }
    }
    // A finished one-shot effect stops playing once its last particle is gone.
    if (run_.playing && !run_.emitting && run_.count == 0) run_.playing = false;
}

void ParticleSystem::EmitWindow(double from, double to, bool inclusive) {
    if (rateOverTime > 0 && to > from) {
        // The fraction is carried over: at a rate of 10, a window of 0.25 gives 2.5, so 2 are
        // emitted now and the next such window reaches 3.
        run_.emitCarry += rateOverTime * (to - from);
        const double whole = std::floor(run_.emitCarry);
        run_.emitCarry -= whole;
        for (int i = 0; i < static_cast<int>(whole); ++i) EmitOne();
    }
    for (const ParticleBurst& b : bursts) {
        // A cycles value of 0 repeats without limit, provided the interval is positive; otherwise
        // the burst fires once.
        const bool repeats = b.cycles != 1 && b.interval > 0;
        const int cycles = repeats ? b.cycles : 1;
        long c = 0;
        // Jumps to the last repeat at or before the window start instead of counting up from the
        // first. For a burst at 0 every 0.5 and a window from 1.2, c starts at 2; the test below
        // rejects that one at 1.0, and 1.5 comes next.
        if (repeats && from > b.time)
            c = static_cast<long>(std::floor((from - b.time) / b.interval));
        for (; cycles == 0 || c < cycles; ++c) {
            const double at = b.time + (repeats ? static_cast<double>(c) * b.interval : 0.0);
            if (at > to + kTimeEpsilon) break;
            // The tolerance is added at the end of one window and at the start of the next, so a
            // burst on their shared edge fires once.
            const bool inWindow = inclusive ? at >= from - kTimeEpsilon : at > from + kTimeEpsilon;
            if (inWindow && (b.probability >= 1 || run_.random.Value() <= b.probability)) {
                const int n = static_cast<int>(std::lround(b.count.Pick(run_.random)));
                for (int i = 0; i < n; ++i) EmitOne();
            }
            if (!repeats) break;
        }
    }
}

void ParticleSystem::EmitOne() {
    // A full pool drops the new particle and draws no random numbers.
    if (run_.count >= static_cast<int>(run_.particles.size())) return;
    Random& rng = run_.random;
    const float axis = 90 + shape.rotation;  // local +y, turned
    Vec2 position = shape.position;
    Vec2 direction = Direction(axis);
    switch (shape.type) {
        case ParticleShapeType::Point:
            // The arc is centred on the axis: 60 degrees without rotation spreads from 60 to 120.
            direction = Direction(axis + rng.Range(-shape.arc * 0.5f, shape.arc * 0.5f));
            break;
        case ParticleShapeType::Circle: {
            const float a = axis + rng.Range(-shape.arc * 0.5f, shape.arc * 0.5f);
            // Thickness 1 fills the disc and 0 leaves only the rim. For a full disc of radius 2, a
            // random value of 0.25 gives a distance of 1: a quarter of the particles within half
            // the radius, which is a quarter of the area.
            const float inner = 1 - Clamp01(shape.radiusThickness);
            // Uniform over the ring's area.
            const float r = shape.radius * std::sqrt(LerpUnclamped(inner * inner, 1, rng.Value()));
            direction = Direction(a);
            position += direction * r;
            break;
        }
        case ParticleShapeType::Cone: {
            // One value sets both the place on the base and the lean. With radius 1, angle 25 and
            // no rotation, u = 1 starts at the right end and heads along 65 degrees.
            const float u = rng.Range(-1.0f, 1.0f);
            position += Direction(axis - 90) * (u * shape.radius);
            // Particles from the right of the base lean right, as out of a cone.
            direction = Direction(axis - u * shape.angle);
            break;
        }
        case ParticleShapeType::Box: {
            const Vec2 local{rng.Range(-0.5f, 0.5f) * shape.boxSize.x,
                             rng.Range(-0.5f, 0.5f) * shape.boxSize.y};
            position += Rotate(local, shape.rotation);
            break;
        }
    }
    // Replaces the direction only; the start position still comes from the shape.
    if (shape.randomDirection) direction = Direction(rng.Range(0.0f, 360.0f));

    Particle p;
    // The order of these draws decides what a fixed randomSeed produces, so reordering them
    // changes existing effects.
    p.lifetime = startLifetime.Pick(rng);
    const float speed = startSpeed.Pick(rng);
    p.size = startSize.Pick(rng);
    p.rotation = startRotation.Pick(rng);
    p.rotationSpeed = rotationSpeed.Pick(rng);
    p.color = startColor.Pick(rng);
    if (!(p.lifetime > 0)) return;
    // World particles take the transform once, at birth, and do not follow the object afterwards.
    // Local ones stay in the object's own space.
    if (simulationSpace == SimulationSpace::World && OwnerPtr()) {
        const Transform& tr = GetTransform();
        const Vec3 scale = tr.LossyScale();
        p.position = tr.TransformPoint(position).xy();
        p.velocity = tr.TransformVector(direction * speed);
        // Size is a single number, so it uses the mean of both scales without sign: 2 and -4 give
        // 3.
        p.size *= (std::fabs(scale.x) + std::fabs(scale.y)) * 0.5f;
        p.rotation += tr.Rotation();
    } else {
        p.position = position;
        p.velocity = direction * speed;
    }
    run_.particles[static_cast<std::size_t>(run_.count++)] = p;
}

void ParticleSystem::UpdateParticles(float dt) {
    if (run_.count == 0 || dt <= 0) return;
    Vec2 gravity{0, -kGravity * gravityModifier};
    if (gravityModifier != 0 && simulationSpace == SimulationSpace::Local && OwnerPtr())
        gravity =
            GetTransform().WorldToLocal().ApplyVector(gravity);  // gravity pulls down in the world
    for (int i = 0; i < run_.count;) {
        Particle& p = run_.particles[static_cast<std::size_t>(i)];
        p.age += dt;
        // Ages add up frame by frame; a hair's breadth short of the lifetime counts as there.
        if (p.age >= p.lifetime - 1e-5f) {
            // The last live particle fills the gap, and i stays put so that it is updated in this
            // step too. This changes the order of the particles.
            p = run_.particles[static_cast<std::size_t>(--run_.count)];
            continue;
        }
        // Velocity changes before position, so gravity already affects the movement of this step.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
        ++i;
    }
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    // The gradient multiplies the start colour, so a white key leaves it unchanged.
    if (!colorOverLifetimeEnabled) return p.color;
    return p.color * colorOverLifetime.Evaluate(p.lifetime > 0 ? p.age / p.lifetime : 1);
}

float ParticleSystem::SizeOf(const Particle& p) const {
    // An empty curve counts as no curve, leaving the start size as it is.
    if (!sizeOverLifetimeEnabled || sizeOverLifetime.Empty()) return p.size;
    return p.size * sizeOverLifetime.Evaluate(p.lifetime > 0 ? p.age / p.lifetime : 1);
}

}  // namespace engine
