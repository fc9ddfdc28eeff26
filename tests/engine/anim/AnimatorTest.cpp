// Animators in small scenes built in code: clips on child objects, parameters and transitions,
// layers, Play from a time, and clip events (timing, order, loops, receivers that tear down).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationBindings.h"
#include "engine/anim/AnimationModule.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteMeshInstance.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/FrameClock.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// Builds small rigs in code, steps the engine by frames of 1/60 s and checks the poses and the
// events that come out. Make loads a scene whose Root carries an Animator and a Receiver; clip
// events call the receiver's operations by name, and these write a line through Note into the
// fixture's journal, reached by this pointer. Take hands the lines over and empties the journal,
// so an expectation covers what happened since the last Take. The number after "@" is the frame
// count, which turns event times into exact frames: 0.5 s from the start is frame 30.
std::vector<std::string>* g_journal = nullptr;

// Without a running fixture the pointer is null and the line is dropped. The frame number comes
// from the current engine, so it starts over when a test makes a new one.
void Note(const std::string& line) {
    if (g_journal)
        g_journal->push_back(line + "@" + std::to_string(Engine::Current().Clock().FrameCount()));
}

// Receives animation events and writes them into the journal as "<what>@<frame>".
class Receiver : public BehaviourOf<Receiver> {
public:
    // The strings are what clip events refer to, so a renamed operation must be renamed in the
    // clips too. The methods take nothing, a string or an int, matching the argument given to
    // AddEvent.
    static void DeclareOperations(OperationTable<Receiver>& t) {
        t.Add("Ping", &Receiver::Ping);
        t.Add("Say", &Receiver::Say);
        t.Add("Count", &Receiver::Count);
        t.Add("DestroySelf", &Receiver::DestroySelf);
        t.Add("DestroySelfNow", &Receiver::DestroySelfNow);
        t.Add("DestroyAnimator", &Receiver::DestroyAnimator);
        t.Add("Deactivate", &Receiver::Deactivate);
        t.Add("LoadNext", &Receiver::LoadNext);
        t.Add("Restart", &Receiver::Restart);
    }
    void Ping() { Note("Ping"); }
    void Say(const std::string& what) { Note(what); }
    void Count(int n) { Note("Count " + std::to_string(n)); }
    void DestroySelf() {
        Note("DestroySelf");
        Destroy(Owner());
    }
    void DestroySelfNow() {
        Note("DestroySelfNow");
        DestroyImmediate(Owner());  // refused while our own code runs: deferred
    }
    void DestroyAnimator() {
        Note("DestroyAnimator");
        DestroyImmediate(*GetComponent<Animator>());  // not our own hook: goes at once
    }
    void Deactivate() {
        Note("Deactivate");
        Owner().SetActive(false);
    }
    // "Next" is registered by Make and holds no "Root", so a failed search for Root shows that the
    // scene changed.
    void LoadNext() {
        Note("LoadNext");
        Engine::Current().Scenes().LoadScene("Next");
    }
    // Calls Play on the animator that is delivering this very event. The explicit time 0 matters:
    // without a time, playing the current state would just carry on.
    void Restart() {
        Note("Restart");
        GetComponent<Animator>()->Play(GetComponent<Animator>()->GetCurrentStateInfo(0).name, 0, 0);
    }
};

// A second receiver class: an event reaches every behaviour of the object that has it.
class OtherReceiver : public BehaviourOf<OtherReceiver> {
public:
    static void DeclareOperations(OperationTable<OtherReceiver>& t) {
        t.Add("Ping", &OtherReceiver::Ping);
    }
    // Writes a different word from Receiver::Ping, so the journal shows which of the two
    // behaviours was called.
    void Ping() { Note("Other"); }
};

// Plays a state from its start in its Update at a chosen frame.
class Replayer : public BehaviourOf<Replayer> {
public:
    // No frame has the number -1, so the component does nothing until a test sets a frame.
    long atFrame = -1;
    // Update runs before the animators step: a Play made here in frame 5 has its start event in
    // the journal as "start@5", not a frame later.
    void Update() override {
        if (Engine::Current().Clock().FrameCount() == atFrame)
            GetComponent<Animator>()->Play("Clip", 0, 0);
    }
};

class AnimatorTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InstallAnimationModule(E());
        g_journal = &journal;
    }
    void TearDown() override {
        // The base class goes first so that behaviours still running during its teardown find a
        // valid journal; the pointer is cleared before the vector goes away with the fixture.
        EngineTest::TearDown();
        g_journal = nullptr;
    }

    // Scene "A": "Root" (animator + receiver) with "Root/Body/Arm".
    Animator& Make(AnimatorControllerPtr controller) {
        E().Scenes().Register("Next", [](Scene& s) { s.CreateObject("Fresh"); });
        // The controller is captured by value, so the scene builder holds its own share of it and
        // doesn't depend on Make's parameter.
        LoadScene("A", [controller](Scene& s) {
            SceneObject& root = s.CreateObject("Root");
            root.AddChild("Body").AddChild("Arm");
            root.AddComponent<Animator>(controller);
            root.AddComponent<Receiver>();
        });
        return *Root().GetComponent<Animator>();
    }
    // Root, Body and Arm search the active scene on each call and dereference the result, so they
    // may be used only while the object exists. A test that expects Root to be gone has to call
    // Find itself and look at the pointer.
    SceneObject& Root() { return *E().Scenes().ActiveScene()->Find("Root"); }
    SceneObject& Body() { return *Root().Find("Body"); }
    SceneObject& Arm() { return *Root().Find("Body/Arm"); }
    std::vector<std::string> Take() { return std::exchange(journal, {}); }

    std::vector<std::string> journal;
};

using Lines = std::vector<std::string>;

// One clip played on its own: a controller of one state named "Clip".
AnimatorControllerPtr Single(AnimationClipPtr clip) {
    // The state takes its name from the clip, so the clip must be called "Clip" for Replayer to
    // find it.
    return AnimatorController::FromClips("Single", {std::move(clip)});
}

TEST_F(AnimatorTest, AClipMovesAndScalesChildrenByRelativePathAndHoldsItsEnd) {
    auto clip = std::make_shared<AnimationClip>("Clip");
    clip->AddCurve("Body/Arm", Property::PositionX, AnimationCurve::Linear(0, 0, 1, 10));
    clip->AddScale("Body", {{0, {1, 1}}, {1, {2, 3}}});
    clip->AddCurve("Body", Property::RotationZ, AnimationCurve::Linear(0, 0, 1, 90));
    clip->AddCurve("", Property::PositionY, AnimationCurve::Constant(0, 1, -4));
    clip->AddCurve("Body/Missing", Property::ScaleX, AnimationCurve::Constant(0, 1, 9));
    Make(Single(clip));

    // Half a second into one-second curves: x is halfway to 10, the scale halfway from (1, 1) to
    // (2, 3), the rotation halfway to 90.
    E().RunFrames(30);
    EXPECT_NEAR(Arm().GetTransform().LocalPosition().x, 5, 1e-4);
    EXPECT_NEAR(Body().GetTransform().LocalScale().x, 1.5f, 1e-4);
    EXPECT_NEAR(Body().GetTransform().LocalScale().y, 2.0f, 1e-4);
    EXPECT_NEAR(Body().GetTransform().LocalRotation(), 45, 1e-3);
    EXPECT_FLOAT_EQ(Root().GetTransform().LocalPosition().y, -4);
    // The child's world position follows the animated parent (scaled and turned).
    EXPECT_NEAR(Arm().GetTransform().Position().x, 7.5f * std::cos(45 * kDeg2Rad), 1e-3);
    // Arm's local x of 5 is stretched by Body's x scale of 1.5 to 7.5 and then turned by 45
    // degrees; Root's -4 is added to y. Body's y scale plays no part, since Arm's local y is 0.
    EXPECT_NEAR(Arm().GetTransform().Position().y, -4 + 7.5f * std::sin(45 * kDeg2Rad), 1e-3);

    E().RunFrames(60);  // past the end: the last frame stays
    EXPECT_FLOAT_EQ(Arm().GetTransform().LocalPosition().x, 10);
    EXPECT_FLOAT_EQ(Body().GetTransform().LocalScale().y, 3);
    // The missing path is reported once for the clip, not every frame.
    EXPECT_EQ(Log::CountContaining("no object 'Body/Missing'"), 1u);
}

TEST_F(AnimatorTest, ActiveFlagCurvesShowAndHideObjects) {
    auto clip = std::make_shared<AnimationClip>("Clip");
    clip->AddActive("Body", {{0, false}, {0.5f, true}});
    Make(Single(clip));
    E().Frame();
    EXPECT_FALSE(Body().ActiveSelf());
    // This brings the clip to frame 30, exactly 0.5 s, and the flag already has the value of the
    // key at that time. Arm has no curve of its own and shows again through its parent.
    E().RunFrames(29);
    EXPECT_TRUE(Body().ActiveSelf());
    EXPECT_TRUE(Arm().ActiveInHierarchy());
}

// The pop-up layout: closed at rest, "IsOpen" opens and closes it.
AnimatorControllerPtr PopUpController() {
    auto closed = std::make_shared<AnimationClip>("Closed");
    // The arguments are start, end and value, so this is a clip of no length that keeps Body at
    // scale 0 while the pop-up rests.
    closed->AddCurve("Body", Property::ScaleX, AnimationCurve::Constant(0, 0, 0));
    auto open = std::make_shared<AnimationClip>("Open");
    open->AddCurve("Body", Property::ScaleX, AnimationCurve::EaseInOut(0, 0, 0.3f, 1));
    open->AddEvent(0.3f, "Say", std::string("opened"));
    auto closing = std::make_shared<AnimationClip>("Closing");
    closing->AddCurve("Body", Property::ScaleX, AnimationCurve::EaseInOut(0, 1, 0.3f, 0));
    auto c = std::make_shared<AnimatorController>("PopUp");
    c->AddBool("IsOpen", false);
    AnimatorLayer& base = c->AddLayer("Base Layer");
    base.AddState("Closed", closed);
    base.AddState("Open", open);
    base.AddState("Closing", closing);
    base.AddTransition("Closed", "Open").If("IsOpen");
    // Lets a pop-up be opened again while it is still closing. No transition leads from "Closing"
    // back to "Closed"; the machine gets there when the object is hidden and the animator resets.
    base.AddTransition("Closing", "Open").If("IsOpen");
    base.AddTransition("Open", "Closing").IfNot("IsOpen");
    return c;
}

TEST_F(AnimatorTest, ABoolParameterOpensAndClosesAPopUp) {
    Animator& a = Make(PopUpController());
    Root().SetActive(false);  // pop-ups start closed and hidden
    E().Frame();

    // Show: activate, then IsOpen = true.
    Root().SetActive(true);
    a.SetBool("IsOpen", true);
    // Setting a parameter doesn't change the state by itself; transitions are tested in the
    // animator's next step.
    EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Closed"));
    // The frame that takes the transition also advances the new state. Frame 2 is thus the first
    // step of "Open" and frame 19 the eighteenth, where 18 / 60 reaches the event at 0.3 s.
    E().Frame();
    EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Open"));
    E().RunFrames(20);
    EXPECT_FLOAT_EQ(Body().GetTransform().LocalScale().x, 1);
    EXPECT_EQ(Take(), (Lines{"opened@19"}));  // 18 steps of 1/60 s in "Open"

    // Close: IsOpen = false, then hidden 1.2 s later; hiding resets the machine.
    a.SetBool("IsOpen", false);
    E().Frame();
    EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Closing"));
    E().RunFrames(72);
    EXPECT_FLOAT_EQ(Body().GetTransform().LocalScale().x, 0);
    Root().SetActive(false);
    // Deactivation puts the parameters back to their defaults and each layer back to its first
    // state, so a caller has to set IsOpen again after showing the object, as below.
    EXPECT_FALSE(a.GetBool("IsOpen"));
    EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Closed"));

    // Open again: the same road.
    Root().SetActive(true);
    a.SetBool("IsOpen", true);
    E().RunFrames(19);
    EXPECT_FLOAT_EQ(Body().GetTransform().LocalScale().x, 1);
    EXPECT_EQ(Take().size(), 1u);
}

TEST_F(AnimatorTest, AnIntParameterPicksStatesFromAnyStateWithoutRestartingThem) {
    auto c = std::make_shared<AnimatorController>("Hand");
    c->AddInt("TutorialState", 0);
    AnimatorLayer& base = c->AddLayer("Base Layer");
    base.AddState("Idle");
    for (int i = 1; i <= 3; ++i) {
        auto clip = std::make_shared<AnimationClip>("Hand" + std::to_string(i), true);
        clip->AddCurve("Body", Property::PositionX,
                       AnimationCurve::Linear(0, 0, 1, static_cast<float>(i)));
        base.AddState("Hand" + std::to_string(i), clip);
        // The condition stays true while its own target is playing. The animator must not enter
        // that state again, or the clip would be thrown back to its start in each frame.
        base.AddAnyStateTransition("Hand" + std::to_string(i)).Equals("TutorialState", i);
    }
    base.AddAnyStateTransition("Idle").Less("TutorialState", 1);
    Animator& a = Make(c);

    E().RunFrames(3);
    EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Idle"));
    a.SetInteger("TutorialState", 2);
    E().RunFrames(30);
    const AnimatorStateInfo info = a.GetCurrentStateInfo(0);
    EXPECT_TRUE(info.IsName("Hand2"));
    EXPECT_NEAR(info.normalizedTime, 30.0f / 60, 1e-4);  // kept running, not re-entered each frame
    // Hand2 moves to x = 2 in one second, so 30 frames bring it to 1.
    EXPECT_NEAR(Body().GetTransform().LocalPosition().x, 1.0f, 1e-4);
    a.SetInteger("TutorialState", 3);
    E().Frame();
    EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Hand3"));
    a.SetInteger("TutorialState", 0);
    E().Frame();
    EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Idle"));
    EXPECT_EQ(a.GetInteger("TutorialState"), 0);
}

TEST_F(AnimatorTest, ATriggerIsConsumedByTheTransitionThatUsesIt) {
    auto click = std::make_shared<AnimationClip>("Clicked");
    click->AddCurve("Body", Property::ScaleX, AnimationCurve::Linear(0, 1, 0.25f, 1.2f));
    click->AddEvent(0, "Say", std::string("click"));
    auto c = std::make_shared<AnimatorController>("Button");
    c->AddTrigger("Click");
    AnimatorLayer& base = c->AddLayer("Base Layer");
    base.AddState("Idle");
    base.AddState("Clicked", click);
    base.AddTransition("Idle", "Clicked").If("Click");
    base.AddTransition("Clicked", "Idle").ExitTime(1);
    Animator& a = Make(c);

    a.SetTrigger("Click");
    E().RunFrames(60);
    EXPECT_EQ(Take(), (Lines{"click@1"}));  // once: the trigger went with the transition
    EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Idle"));

    // A trigger set while nothing can take it waits for a transition that does.
    a.SetTrigger("Click");
    E().Frame();
    // Frame 61 has started "Clicked", which lasts 0.25 s or 15 steps, up to frame 75. Frame 76
    // goes back to "Idle" and frame 77 takes the waiting trigger: a step takes one transition
    // here, not two.
    a.SetTrigger("Click");  // while "Clicked" plays: no transition of it uses the trigger
    E().RunFrames(40);
    EXPECT_EQ(Take(), (Lines{"click@61", "click@77"}));
    a.SetTrigger("Click");
    // By now the machine is idle again and would take the trigger in the next frame; the reset
    // withdraws it before any step has seen it.
    a.ResetTrigger("Click");
    E().RunFrames(30);
    EXPECT_TRUE(Take().empty());
}

TEST_F(AnimatorTest, PlayStartsAStateOnALayerFromANormalisedTime) {
    auto move = std::make_shared<AnimationClip>("Move");
    move->AddCurve("Body", Property::PositionX, AnimationCurve::Linear(0, 0, 2, 20));
    move->AddEvent(0.5f, "Say", std::string("early"));
    move->AddEvent(1.0f, "Say", std::string("middle"));
    move->AddEvent(1.5f, "Say", std::string("late"));
    auto c = std::make_shared<AnimatorController>("Rig");
    c->AddLayer("Base Layer").AddState("New State");
    AnimatorLayer& hands = c->AddLayer("Hands");
    hands.AddState("New State");
    hands.AddState("Move", move);
    Animator& a = Make(c);
    E().Frame();

    a.Play("Move", -1, 0.5f);  // layer -1: the first layer with the state (1)
    // Play takes effect at once, unlike a parameter: the new state can be read back before another
    // frame runs.
    AnimatorStateInfo info = a.GetCurrentStateInfo(1);
    EXPECT_TRUE(info.IsName("Move"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
    EXPECT_FLOAT_EQ(info.length, 2);
    EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("New State"));
    E().Frame();
    // Half of the two-second clip is 1 s, where x is 10. One step at 10 units a second adds 10 /
    // 60.
    EXPECT_NEAR(Body().GetTransform().LocalPosition().x, 10 + 10.0f / 60, 1e-3);
    // Events before the start do not fire; one lying exactly at it does.
    EXPECT_EQ(Take(), (Lines{"middle@2"}));

    // Without a time, playing the current state carries on; with one, it restarts there.
    E().RunFrames(10);
    a.Play("Move", 1);
    // Eleven frames have passed since the jump to the middle, 11 / 60 s of a 2 s clip, or 11 / 120
    // in normalised time.
    EXPECT_NEAR(a.GetCurrentStateInfo(1).normalizedTime, 0.5f + 11.0f / 120, 1e-4);
    a.Play("Move", 1, 0);
    E().Frame();
    EXPECT_NEAR(Body().GetTransform().LocalPosition().x, 10.0f / 60, 1e-3);

    // Three requests that can't be met: an unknown state, a state that lives on another layer, and
    // a layer that doesn't exist. They leave the playing state as it was.
    a.Play("Nowhere");
    a.Play("Move", 0);
    a.Play("Move", 7);
    EXPECT_TRUE(Log::Contains("Animator on Root: no state 'Nowhere'"));
    EXPECT_TRUE(Log::Contains("no state 'Move' on layer 0"));
    EXPECT_TRUE(a.GetCurrentStateInfo(1).IsName("Move"));
    EXPECT_TRUE(a.HasState(1, "Move"));
    EXPECT_FALSE(a.HasState(0, "Move"));
    EXPECT_EQ(a.GetLayerIndex("Hands"), 1);
}

TEST_F(AnimatorTest, LaterLayersOverrideEarlierOnesForTheSameProperty) {
    auto walk = std::make_shared<AnimationClip>("Walk", true);
    walk->AddCurve("Body", Property::ScaleX, AnimationCurve::Linear(0, 1, 1, 2));
    walk->AddCurve("Body", Property::PositionX, AnimationCurve::Constant(0, 1, 3));
    auto hold = std::make_shared<AnimationClip>("CharacterBagHolding", true);
    hold->AddCurve("Body", Property::ScaleX, AnimationCurve::Constant(0, 1, 5));
    auto c = std::make_shared<AnimatorController>("Rig");
    c->AddLayer("Base Layer").AddState("Walk", walk);
    AnimatorLayer& pose = c->AddLayer("Pose");
    // The first state added to a layer is the one it starts in. Having no clip, it lets the base
    // layer show through until the pose is played.
    pose.AddState("New State");
    pose.AddState("CharacterBagHolding", hold);
    Animator& a = Make(c);

    E().RunFrames(30);
    EXPECT_NEAR(Body().GetTransform().LocalScale().x, 1.5f, 1e-4);
    a.Play("CharacterBagHolding", 1, 0.3f);
    E().Frame();
    EXPECT_FLOAT_EQ(Body().GetTransform().LocalScale().x, 5);
    EXPECT_FLOAT_EQ(Body().GetTransform().LocalPosition().x, 3);  // the base layer still writes it
    a.Play("New State", 1);  // a state without a clip writes nothing
    E().Frame();
    // The base layer kept running while it was overridden: 32 frames have passed since the start,
    // so the scale is 1 + 32 / 60 and not where it was left.
    EXPECT_NEAR(Body().GetTransform().LocalScale().x, 1 + 32.0f / 60, 1e-4);
}

TEST_F(AnimatorTest, EventsFireOnceAtTheirTimeAndAtTheEndOfANonLoopingClip) {
    auto clip = std::make_shared<AnimationClip>("Clip");
    clip->AddCurve("Body", Property::PositionX, AnimationCurve::Linear(0, 0, 1, 1));
    clip->AddEvent(0.5f, "Ping");
    clip->AddEvent(1.0f, "Say", std::string("end"));
    // The events are added out of time order on purpose; they must fire by their times. This one
    // lies exactly at the clip's end, which has to count as reached although the clip doesn't
    // loop.
    clip->AddEvent(0, "Count", OpArg{7});
    Make(Single(clip));
    Root().AddComponent<OtherReceiver>();

    E().RunFrames(29);
    EXPECT_EQ(Take(), (Lines{"Count 7@1"}));
    E().Frame();
    EXPECT_EQ(Take(), (Lines{"Ping@30", "Other@30"}));  // every behaviour with the operation
    E().RunFrames(30);
    EXPECT_EQ(Take(), (Lines{"end@60"}));
    E().RunFrames(120);  // held at the end: nothing more
    EXPECT_TRUE(Take().empty());
}

TEST_F(AnimatorTest, ABigStepFiresEveryCrossedEventInTimeOrderAcrossLoops) {
    auto clip = std::make_shared<AnimationClip>("Clip", true);
    // Without curves the clip has nothing else to take the intended length from, and the length
    // decides how often it loops: four passes a second, with two events in each.
    clip->SetLength(0.25f);
    clip->AddEvent(0.2f, "Say", std::string("B"));
    clip->AddEvent(0.1f, "Say", std::string("A"));
    Animator& a = Make(Single(clip));

    E().RunFrames(60);  // one second: four passes
    EXPECT_EQ(journal.size(), 8u);
    Take();
    // One 0.6 s step (scaled frame time) from 1.0: A@1.1 B@1.2 A@1.35 B@1.45 A@1.6.
    E().Clock().SetTimeScale(36);
    E().Frame();
    EXPECT_EQ(Take(), (Lines{"A@61", "B@61", "A@61", "B@61", "A@61"}));
    E().Clock().SetTimeScale(1);
    a.speed = 0;  // a stopped animator fires nothing
    E().RunFrames(30);
    EXPECT_TRUE(Take().empty());
}

TEST_F(AnimatorTest, PlayingAStateFromItsStartFiresItsStartEventsAgain) {
    auto clip = std::make_shared<AnimationClip>("Clip");
    clip->SetLength(1);
    clip->AddEvent(0, "Say", std::string("start"));
    clip->AddEvent(0.25f, "Restart");  // from an event: the rest of that step is dropped
    clip->AddEvent(0.25f, "Say", std::string("never"));
    Make(Single(clip));
    // The restart in frame 5 makes that frame the first step again, so 0.25 s is reached fifteen
    // steps in, at frame 19. The restart made there by the event shows its start event one step
    // later, in frame 20.
    Root().AddComponent<Replayer>().atFrame = 5;

    E().RunFrames(5);
    EXPECT_EQ(Take(), (Lines{"start@1", "start@5"}));
    E().RunFrames(15);
    EXPECT_EQ(Take(), (Lines{"Restart@19", "start@20"}));
}

TEST_F(AnimatorTest, EventsThatTearTheObjectDownEndItsEvents) {
    struct Case {
        const char* operation;
        bool objectSurvives;
    };
    for (const Case& c :
         {Case{"DestroySelf", false}, Case{"DestroySelfNow", false}, Case{"DestroyAnimator", true},
          Case{"Deactivate", true}, Case{"LoadNext", false}}) {
        SCOPED_TRACE(c.operation);
        // The old engine is destroyed before the next is built. A plain assignment would build the
        // new one first, and two engines would exist at once behind Engine::Current(). The module
        // has to be installed again because it belongs to the engine.
        engine_.reset();
        engine_ = std::make_unique<Engine>(EngineConfig{});
        InstallAnimationModule(E());
        auto clip = std::make_shared<AnimationClip>("Clip");
        clip->AddEvent(0.1f, c.operation);
        clip->AddEvent(0.1f, "Ping");
        clip->AddEvent(0.2f, "Ping");
        Make(Single(clip));
        Ref<SceneObject> root(&Root());
        // 30 / 60 gives a step of 0.5 s, past the events at 0.1, 0.1 and 0.2. The two pings are
        // therefore already due when the first event tears things down, and must still be dropped.
        E().Clock().SetTimeScale(30);  // one step crosses all three
        // The frames after the first give deferred destruction and the scene load time to finish
        // before Root is looked up.
        E().RunFrames(3);
        EXPECT_EQ(Take(), (Lines{std::string(c.operation) + "@1"}));
        // Find also returns inactive objects, so the "Deactivate" case counts as surviving.
        SceneObject* now = E().Scenes().ActiveScene()->Find("Root");
        EXPECT_EQ(now != nullptr, c.objectSurvives);
    }
}

TEST_F(AnimatorTest, AnEventWithoutReceiverIsLogged) {
    auto clip = std::make_shared<AnimationClip>("Clip");
    clip->AddEvent(0, "LoadingTurnOffObject");
    clip->AddEvent(0, "Ping");
    Make(Single(clip));
    E().Frame();
    EXPECT_TRUE(Log::Contains("AnimationEvent 'LoadingTurnOffObject' has no receiver"));
    EXPECT_EQ(Take(), (Lines{"Ping@1"}));  // and the next one still fires
}

// A component outside the engine's own, animated through a registered binding.
class Dial : public ComponentOf<Dial> {
public:
    float value = 0;
};
// Naming Dial as the base lets a lookup for Dial find this class too, which the binding relies on
// below.
class FancyDial : public ComponentOf<FancyDial, Dial> {};

TEST_F(AnimatorTest, ComponentPropertiesGoThroughTheBindingRegistry) {
    // The two names are what AddCurve refers to; the getter and setter are the animator's way to a
    // field it knows nothing about.
    AnimationBindings::RegisterFloat<Dial>(
        "Dial", "value", [](const Dial& d) { return d.value; },
        [](Dial& d, float v) { d.value = v; });
    auto clip = std::make_shared<AnimationClip>("Clip");
    clip->AddCurve("Body", "Dial", "value", AnimationCurve::Linear(0, 0, 1, 100));
    clip->AddCurve("Body/Arm", "Dial", "value", AnimationCurve::Constant(0, 1, 1));  // has none
    clip->AddCurve("Body", "Dial", "nonsense", AnimationCurve::Constant(0, 1, 1));
    clip->AddCurve("Body/Late", Property::PositionX, AnimationCurve::Linear(0, 0, 1, 1));
    Make(Single(clip));
    // These frames run without a Dial on Body and without the child "Late", so the warning about
    // Body is logged now. A part missing at first must not be given up for good.
    E().RunFrames(5);
    // Parts added after the clip started are picked up; derived classes match their base.
    FancyDial& dial = Body().AddComponent<FancyDial>();
    SceneObject& late = Body().AddChild("Late");
    E().RunFrames(25);
    // The value follows the clip's time, not the time since the part was added: 30 frames are 0.5
    // s, so the dial reads 50 although it has existed for 25 frames.
    EXPECT_NEAR(dial.value, 50, 1e-3);
    EXPECT_NEAR(late.GetTransform().LocalPosition().x, 0.5f, 1e-4);
    EXPECT_EQ(Log::CountContaining("no Dial on 'Body'"), 1u);
    const FloatBinding* binding = AnimationBindings::Find("Dial", "value");
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->find(Body()), &dial);
    EXPECT_NEAR(binding->get(dial), 50, 1e-3);
    EXPECT_EQ(Log::CountContaining("no Dial on 'Body/Arm'"), 1u);
    EXPECT_EQ(Log::CountContaining("'Dial.nonsense' cannot be animated"), 1u);
}

TEST_F(AnimatorTest, SpriteColoursAreAnimatedThroughTheBuiltInBindings) {
    auto clip = std::make_shared<AnimationClip>("Clip");
    clip->AddColor("Body", "SpriteRenderer", {{0, Color(1, 1, 1, 0)}, {1, Color(0, 0.5f, 1, 1)}});
    clip->AddCurve("Body/Arm", "SpriteMeshInstance", "color.a", AnimationCurve::Linear(0, 1, 1, 0));
    Make(Single(clip));
    auto& sprite = Body().AddComponent<SpriteRenderer>();
    auto& mesh = Arm().AddComponent<SpriteMeshInstance>();
    E().RunFrames(30);
    // At 0.5 s each channel is halfway between its keys: red from 1 to 0, green from 1 to 0.5,
    // blue 1 throughout, alpha from 0 to 1.
    EXPECT_NEAR(sprite.color.r, 0.5f, 1e-4);
    EXPECT_NEAR(sprite.color.g, 0.75f, 1e-4);
    EXPECT_NEAR(sprite.color.b, 1, 1e-4);
    EXPECT_NEAR(sprite.color.a, 0.5f, 1e-4);
    EXPECT_NEAR(mesh.color.a, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(mesh.color.r, 1);  // channels without a curve stay
}

TEST_F(AnimatorTest, UiColoursFillAndGroupAlphaAreAnimatedThroughTheBuiltInBindings) {
    auto clip = std::make_shared<AnimationClip>("Clip");
    clip->AddCurve("Body", "Image", "fillAmount", AnimationCurve::Linear(0, 0, 1, 1));
    // Graphic is the shared base of Image and Text, so this one name reaches the image here and
    // the label on Arm in the next curve.
    clip->AddCurve("Body", "Graphic", "color.a", AnimationCurve::Linear(0, 0, 1, 1));
    clip->AddCurve("Body/Arm", "Graphic", "color.g", AnimationCurve::Constant(0, 1, 0.25f));
    clip->AddCurve("", "CanvasGroup", "alpha", AnimationCurve::Linear(0, 1, 1, 3));  // clamped
    Make(Single(clip));
    auto& image = Body().AddComponent<Image>();
    auto& label = Arm().AddComponent<Text>();  // a Graphic too
    auto& group = Root().AddComponent<CanvasGroup>();
    E().RunFrames(15);
    EXPECT_NEAR(image.fillAmount, 0.25f, 1e-4);
    EXPECT_NEAR(image.color.a, 0.25f, 1e-4);
    EXPECT_FLOAT_EQ(label.color.g, 0.25f);
    // The curve gives 1 + 2 * 0.25 = 1.5 at this time; the binding limits it to 1.
    EXPECT_FLOAT_EQ(group.alpha, 1);
}

TEST_F(AnimatorTest, CopiesShareTheControllerAndRunOnTheirOwn) {
    auto clip = std::make_shared<AnimationClip>("Clip", true);
    clip->AddCurve("Body", Property::PositionX, AnimationCurve::Linear(0, 0, 1, 1));
    auto controller = Single(clip);
    LoadScene("A", [](Scene&) {});
    // The template belongs to no scene and its animator doesn't run, so the module counts two
    // animators at the end, not three.
    auto rigTemplate = SceneObject::CreateDetached("Rig");
    rigTemplate->AddChild("Body");
    rigTemplate->AddComponent<Animator>(controller);
    SceneObject& first = Instantiate(*rigTemplate);
    E().RunFrames(30);
    SceneObject& second = Instantiate(*rigTemplate);
    E().RunFrames(15);
    EXPECT_EQ(first.GetComponent<Animator>()->Controller(),
              second.GetComponent<Animator>()->Controller());
    // The first copy has run 45 frames and the second 15. The controller holds the shared
    // description, while time and state belong to the individual animator.
    EXPECT_NEAR(first.Find("Body")->GetTransform().LocalPosition().x, 0.75f, 1e-4);
    EXPECT_NEAR(second.Find("Body")->GetTransform().LocalPosition().x, 0.25f, 1e-4);
    EXPECT_EQ(E().GetModule<AnimationModule>()->AnimatorCount(), 2);
}

TEST_F(AnimatorTest, BadNamesAndMissingControllersAreLoggedNotFatal) {
    auto c = std::make_shared<AnimatorController>("Odd");
    c->AddBool("Flag");
    AnimatorLayer& base = c->AddLayer("Base Layer");
    base.AddState("A");
    // Three transitions that can't work: no such target, no such parameter, and nothing that says
    // when to go. They are logged and not taken, so the machine stays in "A" even with Flag set.
    base.AddTransition("A", "Nowhere").If("Flag");
    base.AddTransition("A", "A").If("Missing");
    base.AddTransition("A", "A");
    Animator& a = Make(c);
    // Writing an int to a bool parameter is refused with a log line.
    a.SetInteger("Flag", 3);
    a.SetBool("Nope", true);
    EXPECT_FALSE(a.GetBool("Nope"));
    a.SetBool("Flag", true);
    E().RunFrames(3);
    EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("A"));
    EXPECT_TRUE(Log::Contains("parameter 'Flag' is not an int"));
    EXPECT_TRUE(Log::Contains("parameter 'Nope' does not exist"));
    EXPECT_TRUE(Log::Contains("no state 'Nowhere'"));
    EXPECT_TRUE(Log::Contains("unknown parameter 'Missing'"));
    EXPECT_TRUE(Log::Contains("neither a condition nor an exit time"));

    // A second animator on Root, this one without a controller. Its calls must do nothing, and the
    // state info comes back with an empty name.
    Animator& bare = Root().AddComponent<Animator>();
    bare.Play("Anything");
    bare.SetTrigger("T");
    EXPECT_EQ(bare.GetCurrentStateInfo(0).name, "");
    E().Frame();
    EXPECT_TRUE(Log::Contains("has no controller"));
}

}  // namespace
