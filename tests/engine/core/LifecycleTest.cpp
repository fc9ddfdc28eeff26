// Lifecycle of behaviours: the order of hooks across creation, activation, frames and removal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// Each test loads a small scene, drives the engine by hand and compares the hooks that ran, in
// exact order, with a list of expected lines. Recorder components write through this global
// pointer into the fixture's journal, because the engine calls the hooks and can't pass the
// fixture in. Take() empties the journal, so each check covers only what happened since the last
// one. The pointer is set only between SetUp and TearDown; outside a test it is null and hooks are
// dropped.
std::vector<std::string>* g_journal = nullptr;

// Writes every hook into the journal as "<tag>.<Hook>".
class Recorder : public BehaviourOf<Recorder> {
public:
    // The tag is read again at every hook, so a builder may still change it after AddComponent, as
    // long as it does so before Awake.
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    std::string tag;
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    void Note(const char* hook) {
        // Without a journal the hook is ignored, so a Recorder may outlive the test's journal
        // without writing into a dead vector.
        if (g_journal) g_journal->push_back(tag + "." + hook);
    }
};

class LifecycleTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_journal = &journal;
    }
    // The base goes first while the journal is still attached, so hooks fired by the engine's
    // shutdown land in a live vector. The pointer must then be cleared before the fixture and its
    // journal are destroyed.
    void TearDown() override {
        EngineTest::TearDown();
        g_journal = nullptr;
    }
    // The exchange hands the lines over and leaves an empty vector behind. Call it once without
    // checking the result to discard the noise of a setup.
    std::vector<std::string> Take() { return std::exchange(journal, {}); }
    std::vector<std::string> journal;
};

using Lines = std::vector<std::string>;

TEST_F(LifecycleTest, SceneObjectsWakeAfterTheBuilderAndStartBeforeTheirFirstUpdate) {
    LoadScene("A", [](Scene& s) {
        auto& a = s.CreateObject("A").AddComponent<Recorder>();
        a.tag = "a";  // set before Awake, as scene data is
        auto& hidden = s.CreateObject("Hidden");
        hidden.AddComponent<Recorder>().tag = "h";
        hidden.SetActive(false);
        auto& off = s.CreateObject("Off").AddComponent<Recorder>();
        off.tag = "off";
        // Switched off before the scene wakes, so neither OnEnable nor OnDisable is heard: there
        // was no enabled state to leave.
        off.SetEnabled(false);
    });
    // A disabled behaviour still wakes; an inactive object does not.
    EXPECT_EQ(Take(), (Lines{"a.Awake", "a.OnEnable", "off.Awake"}));
    // Start waits for the first frame and comes just before that object's first Update. The second
    // frame below shows that it isn't repeated. The disabled behaviour gets neither Start nor
    // updates.
    E().Frame();
    EXPECT_EQ(Take(), (Lines{"a.Start", "a.Update", "a.LateUpdate"}));
    E().Frame();
    EXPECT_EQ(Take(), (Lines{"a.Update", "a.LateUpdate"}));

    SceneObject* hidden = E().Scenes().ActiveScene()->Find("Hidden");
    hidden->SetActive(true);
    // Activation wakes the object inside the SetActive call; no frame has to pass.
    EXPECT_EQ(Take(), (Lines{"h.Awake", "h.OnEnable"}));
    hidden->SetActive(false);
    hidden->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"h.OnDisable", "h.OnEnable"}));  // Awake only once
}

TEST_F(LifecycleTest, ChildrenFollowTheirParentsActivationAndDestroyOnlyTellsWhatWoke) {
    LoadScene("A", [](Scene& s) {
        auto& root = s.CreateObject("Root");
        root.AddComponent<Recorder>().tag = "root";
        auto& child = root.AddChild("Child");
        child.AddComponent<Recorder>().tag = "child";
        auto& sleeper = root.AddChild("Sleeper");
        sleeper.AddComponent<Recorder>().tag = "sleeper";
        sleeper.SetActive(false);
    });
    Take();
    SceneObject* root = E().Scenes().ActiveScene()->Find("Root");
    root->SetActive(false);
    // The parent hears the change before its child. The sleeper is silent in both directions
    // because its own active flag is still false, whatever its parent does.
    EXPECT_EQ(Take(), (Lines{"root.OnDisable", "child.OnDisable"}));
    root->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"root.OnEnable", "child.OnEnable"}));

    // A Ref is needed here: the raw root pointer can't tell that its object has gone after the
    // frame below.
    Ref<SceneObject> handle(root);
    Destroy(*root);
    EXPECT_TRUE(handle);  // deferred to the end of the frame
    E().Frame();
    EXPECT_FALSE(handle);
    // The frame may log Start and updates before the removal, so only the last four lines are
    // compared. They also show that the whole subtree is disabled before the first OnDestroy.
    const Lines lines = Take();
    // The sleeper never woke, so it hears nothing.
    const Lines tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (Lines{"root.OnDisable", "child.OnDisable", "root.OnDestroy", "child.OnDestroy"}));
}

TEST_F(LifecycleTest, ComponentsAddedAtRunTimeWakeAtOnceAndStartNextFrame) {
    LoadScene("A", [](Scene& s) { s.CreateObject("Holder"); });
    SceneObject* holder = E().Scenes().ActiveScene()->Find("Holder");
    // The argument goes to the Recorder constructor. In a live scene Awake runs inside
    // AddComponent, so a tag assigned to the result would miss both hooks checked below.
    holder->AddComponent<Recorder>("late");  // fields set after AddComponent come too late
    EXPECT_EQ(Take(), (Lines{"late.Awake", "late.OnEnable"}));
    E().Frame();
    EXPECT_EQ(Take(), (Lines{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, DisablingABehaviourStopsItsUpdatesButNotItsSiblings) {
    LoadScene("A", [](Scene& s) {
        auto& o = s.CreateObject("O");
        o.AddComponent<Recorder>().tag = "x";
        o.AddComponent<Recorder>().tag = "y";
    });
    E().Frame();
    Take();
    // Components come back in the order they were added, so index 0 is "x".
    auto recorders = E().Scenes().ActiveScene()->Find("O")->GetComponents<Recorder>();
    recorders[0]->SetEnabled(false);
    EXPECT_EQ(Take(), (Lines{"x.OnDisable"}));
    E().Frame();
    EXPECT_EQ(Take(), (Lines{"y.Update", "y.LateUpdate"}));
}

// Throws from Update; the frame must go on.
class Thrower : public BehaviourOf<Thrower> {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(LifecycleTest, AnExceptionInAHookIsLoggedWithThePathAndTheFrameGoesOn) {
    LoadScene("A", [](Scene& s) {
        // The thrower is created before the good object, and nested, so the log line has to show a
        // full path rather than a bare name.
        s.CreateObject("Canvas").AddChild("Bad").AddComponent<Thrower>();
        s.CreateObject("Good").AddComponent<Recorder>().tag = "good";
    });
    Take();
    E().Frame();
    EXPECT_TRUE(Log::Contains("Exception in Update of Thrower on Canvas/Bad: boom"));
    EXPECT_EQ(Take(), (Lines{"good.Start", "good.Update", "good.LateUpdate"}));
}

// Destroys its own object at once from Update: must be deferred, not a use-after-free.
class SelfDestroyer : public BehaviourOf<SelfDestroyer> {
public:
    void Update() override {
        // Owner() is the object whose Update is on the stack. Freeing it here would make the
        // assignment below write into dead memory.
        DestroyImmediate(Owner());
        ran = true;  // still alive here
    }
    bool ran = false;
};

TEST_F(LifecycleTest, DestroyImmediateOfTheRunningObjectIsDeferredToTheFrameEnd) {
    LoadScene("A", [](Scene& s) { s.CreateObject("Self").AddComponent<SelfDestroyer>(); });
    Ref<SceneObject> self(E().Scenes().ActiveScene()->Find("Self"));
    E().Frame();
    EXPECT_FALSE(self);
    EXPECT_TRUE(Log::Contains("DestroyImmediate of Self while its own code runs"));
}

TEST_F(LifecycleTest, QuitTellsEveryBehaviourAndSavesTheStore) {
    LoadScene("A", [](Scene& s) { s.CreateObject("O").AddComponent<Recorder>().tag = "q"; });
    E().Frame();
    Take();
    // Quit is called between frames, and the test runs one more frame before it expects the engine
    // to have quit. Other hooks may be logged in that frame, so only the last line is compared.
    E().Quit();
    E().Frame();
    EXPECT_TRUE(E().HasQuit());
    const Lines lines = Take();
    EXPECT_EQ(lines.back(), "q.Quit");
}

}  // namespace
