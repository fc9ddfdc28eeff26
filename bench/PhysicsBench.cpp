// Cost of the 2D contact step among moving circles, and of the canvas ray test made every frame
// while painting.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

// The objects behind movers belong to the scene held by the engine, so the pointers are good only
// while that engine lives. Moving a World hands over the unique_ptr and leaves the Engine at its
// address, so the pointers survive the return from MakeCircles.
struct World {
    std::unique_ptr<Engine> engine;
    std::vector<SceneObject*> movers;
};

// `count` circles spread over a 1920 x 1080 canvas worth of world units (19.2 x 10.8); half are
// kinematic tools, half body-less sensors, all triggers.
World MakeCircles(int count) {
    Log::SetEchoToStderr(false);
    World w;
    w.engine = std::make_unique<Engine>();
    InstallPhysicsModule(*w.engine);
    w.engine->Scenes().Register("Bench", [count](Scene& s) {
        for (int i = 0; i < count; ++i) {
            std::string name = "C";  // (not "C" + ...: g++ 12 -O3 warns falsely on that)
            name += std::to_string(i);
            auto& o = s.CreateObject(name);
            if (i % 2 == 0) o.AddComponent<Rigidbody2D>().bodyType = RigidbodyType2D::Kinematic;
            auto& c = o.AddComponent<CircleCollider2D>();
            c.radius = 0.25f;
            c.isTrigger = true;
        }
    });
    w.engine->Scenes().LoadScene("Bench");
    // The pointers are taken from the active scene, so this has to follow LoadScene. The circles
    // are created without a parent, which makes the roots exactly the objects to move.
    for (const auto& root : w.engine->Scenes().ActiveScene()->Roots())
        w.movers.push_back(root.get());
    return w;
}

// Positions depend on index and t alone, so each run repeats the same motion. The sine and cosine
// keep x within 9 and y within 5 units of the centre. Speeds differ by index, so pairs keep
// changing: circle 0 turns at 0.5 in x and 0.7 in y, circle 100 at 1.5 and 0.2.
void Place(World& w, float t) {
    for (std::size_t i = 0; i < w.movers.size(); ++i) {
        const float k = static_cast<float>(i);
        w.movers[i]->GetTransform().SetPosition(
            {9.0f * std::sin(0.37f * k + t * (0.5f + 0.01f * k)),
             5.0f * std::cos(0.23f * k + t * (0.7f - 0.005f * k)), 0});
    }
}

void BM_ContactStepMovingCircles(benchmark::State& state) {
    World w = MakeCircles(static_cast<int>(state.range(0)));
    PhysicsModule& physics = *w.engine->GetModule<PhysicsModule>();
    float t = 0;
    std::size_t contacts = 0;
    for (auto _ : state) {
        // Moving the circles happens inside the timed loop, so the reported time includes setting
        // every position as well as the contact step.
        Place(w, t);
        t += 1.0f / 60.0f;
        physics.StepContacts();
        contacts += physics.ContactCount();
    }
    // kAvgIterations divides the sum by the iteration count: steps with 10, 12 and 14 contacts
    // report 36 / 3 = 12.
    state.counters["contacts/step"] =
        benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ContactStepMovingCircles)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

// The same crowd standing still: the cost of a step that finds the same pairs again.
void BM_ContactStepStillCircles(benchmark::State& state) {
    World w = MakeCircles(static_cast<int>(state.range(0)));
    PhysicsModule& physics = *w.engine->GetModule<PhysicsModule>();
    // Placed once, outside the timing. As nothing moves afterwards, the count read after the last
    // step stands for each step and needs no averaging.
    Place(w, 1);
    for (auto _ : state) physics.StepContacts();
    state.counters["contacts/step"] = static_cast<double>(physics.ContactCount());
}
BENCHMARK(BM_ContactStepStillCircles)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_CanvasRaycast(benchmark::State& state) {
    Log::SetEchoToStderr(false);
    Engine engine;
    InstallPhysicsModule(engine);
    const int canvases = static_cast<int>(state.range(0));
    engine.Scenes().Register("Canvas", [canvases](Scene& s) {
        for (int i = 0; i < canvases; ++i) {
            std::string name = "Canvas";
            name += std::to_string(i);
            auto& o = s.CreateObject(name);
            o.GetTransform().SetLocalPosition(
                {static_cast<float>(i % 3), 0, static_cast<float>(i)});
            o.AddComponent<MeshCollider>().sharedMesh = Mesh::Quad({-2, -2, 4, 4});
        }
    });
    engine.Scenes().LoadScene("Canvas");
    RaycastHit hit;
    float x = 0;
    for (auto _ : state) {
        // Sweeps the ray from -1 to just past 1 in steps of 0.01 and then jumps back, so about 200
        // different rays are tested in turn.
        x = x > 1 ? -1 : x + 0.01f;
        benchmark::DoNotOptimize(Physics::Raycast({{x, 0.5f, -10}, {0, 0, 1}}, hit));
    }
}
BENCHMARK(BM_CanvasRaycast)->Arg(1)->Arg(6)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
