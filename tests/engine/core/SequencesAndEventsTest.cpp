// Timed sequences, delayed calls by name, operations by name and events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"
#include "engine/time/FrameClock.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// Sequencer carries coroutines, delayed calls and operations callable by name, and writes each
// step with its frame number into a log. The tests start one of these, run an exact number of
// frames and compare the log or a counter. Its Update and LateUpdate also write lines, which show
// where inside a frame a sequence resumes. Listener merely counts calls for the event tests. Frame
// numbers matter throughout: the checks rely on 60 frames making one second.
class Sequencer : public BehaviourOf<Sequencer> {
public:
    std::vector<std::string> log;
    long Frame() const { return Engine::Current().Clock().FrameCount(); }
    // Gives lines such as "second@61": the text, then the frame in which the step ran.
    void Note(const std::string& s) { log.push_back(s + "@" + std::to_string(Frame())); }

    TimedSequence Steps() {
        Note("start");
        co_await WaitFrame();
        Note("frame");
        co_await WaitSeconds(1.0f);
        Note("second");
        co_await WaitEndOfFrame();
        Note("eof");
        // The condition is tested again as frames go by, and it reads a member through this, so it
        // must not be tested once the behaviour is gone.
        co_await WaitUntil([this] { return flag; });
        Note("flag");
    }
    TimedSequence Forever() {
        for (;;) {
            // Counted before the wait, so starting the sequence already adds one tick and each
            // later frame adds another.
            ++ticks;
            co_await WaitFrame();
        }
    }
    TimedSequence Throws() {
        co_await WaitFrame();
        throw std::runtime_error("bad step");
    }
    TimedSequence StopsItself() {
        co_await WaitFrame();
        // Stopping doesn't unwind the running coroutine; it only keeps it from being resumed after
        // its next wait.
        StopAllSequences();
        ++ticks;  // the rest of this step still runs
        co_await WaitFrame();
        ++ticks;  // never
    }
    void Update() override { log.push_back("update@" + std::to_string(Frame())); }
    void LateUpdate() override { log.push_back("late@" + std::to_string(Frame())); }

    // Operations by name.
    static void DeclareOperations(OperationTable<Sequencer>& ops) {
        // Invoke, CallOperation and SendMessage find methods by these strings. A method left out
        // of the table can't be reached by name, even though it exists.
        ops.Add("EnableButtons", &Sequencer::EnableButtons);
        ops.Add("SetValue", &Sequencer::SetValue);
        ops.Add("SetName", &Sequencer::SetName);
    }
    void EnableButtons() { Note("EnableButtons"); }
    void SetValue(int v) { value = v; }
    void SetName(const std::string& n) { name = n; }

    bool flag = false;
    int ticks = 0;
    int value = 0;
    std::string name;
};

class Listener : public BehaviourOf<Listener> {
public:
    int heard = 0;
    void Hear() { ++heard; }
};

class SequencesTest : public testing_support::EngineTest {
protected:
    Sequencer& Make() {
        LoadScene("A", [](Scene& s) { s.CreateObject("S").AddComponent<Sequencer>(); });
        return *E().Scenes().ActiveScene()->Find("S")->GetComponent<Sequencer>();
    }
    // The sequence's own notes, without the per-frame update lines.
    static std::vector<std::string> Notes(const Sequencer& s) {
        std::vector<std::string> out;
        // rfind with position 0 matches only at the start of the line, so this is a prefix test. A
        // note that itself began with "update" or "late" would be filtered out too.
        for (const auto& l : s.log)
            if (l.rfind("update", 0) != 0 && l.rfind("late", 0) != 0) out.push_back(l);
        return out;
    }
};

TEST_F(SequencesTest, WaitsResumeAtTheirPointOfTheFrame) {
    Sequencer& s = Make();
    s.StartSequence(s.Steps());  // runs to its first wait at once
    EXPECT_EQ(s.log, (std::vector<std::string>{"start@0"}));
    E().Frame();  // frame 1: after Update
    // The wait for a frame ends between Update and LateUpdate of the next frame.
    EXPECT_EQ(s.log, (std::vector<std::string>{"start@0", "update@1", "frame@1", "late@1"}));
    s.log.clear();
    // The one-second wait began in frame 1, so it is due 60 frames later, in frame 61. Frame 60 is
    // the last one that must stay silent.
    E().RunFrames(59);  // frame 60: not yet one second after frame 1
    EXPECT_TRUE(Notes(s).empty());
    E().RunFrames(1);  // frame 61
    // One frame more than needed, to show that the sequence then rests at its condition: the flag
    // is still false, so no third note appears.
    E().RunFrames(1);
    auto notes = Notes(s);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "second@61");
    EXPECT_EQ(notes[1], "eof@61");  // same frame, after rendering
    E().RunFrames(3);
    EXPECT_EQ(Notes(s).size(), 2u);
    s.flag = true;
    E().Frame();
    // 61 + 1 + 3 frames have passed, which makes 65. The flag is set between frames and noticed in
    // frame 66.
    EXPECT_EQ(Notes(s).back(), "flag@66");
}

TEST_F(SequencesTest, StoppingOneAllOrDeactivatingEndsSequences) {
    Sequencer& s = Make();
    auto a = s.StartSequence(s.Forever());
    auto b = s.StartSequence(s.Forever());
    E().RunFrames(2);
    // Each sequence ticks once when started and once in each of two frames: 2 + 4 = 6. With one
    // stopped, the next frame adds a single tick and gives 7.
    EXPECT_EQ(s.ticks, 2 + 2 * 2);
    s.StopSequence(a);
    EXPECT_FALSE(s.IsSequenceRunning(a));
    EXPECT_TRUE(s.IsSequenceRunning(b));
    E().Frame();
    EXPECT_EQ(s.ticks, 7);
    s.Owner().SetActive(false);  // ends the rest
    EXPECT_FALSE(s.IsSequenceRunning(b));
    s.Owner().SetActive(true);
    // Activating the object again doesn't revive its sequences, so the count stays at 7.
    E().Frame();
    EXPECT_EQ(s.ticks, 7);
    // An inactive object can't start one.
    s.Owner().SetActive(false);
    // The refused start returns a handle that tests false and leaves a log line; it doesn't throw.
    EXPECT_FALSE(s.StartSequence(s.Forever()));
    EXPECT_TRUE(Log::Contains("is inactive"));
}

TEST_F(SequencesTest, DestroyingTheOwnerEndsItsSequencesWithoutTouchingIt) {
    Sequencer& s = Make();
    s.StartSequence(s.Forever());
    Destroy(s.Owner());
    // Destroy takes effect at the end of the first frame. The further frames would resume a
    // forgotten sequence on a dead owner.
    E().RunFrames(3);
    EXPECT_EQ(E().GetScheduler().RunningCount(), 0);
}

TEST_F(SequencesTest, ASequenceThatThrowsIsLoggedAndEnds) {
    Sequencer& s = Make();
    auto h = s.StartSequence(s.Throws());
    E().Frame();
    EXPECT_FALSE(s.IsSequenceRunning(h));
    EXPECT_TRUE(Log::Contains("Exception in a sequence of S: bad step"));
}

TEST_F(SequencesTest, ASequenceMayStopItselfMidStep) {
    Sequencer& s = Make();
    s.StartSequence(s.StopsItself());
    E().RunFrames(3);
    // One tick comes from the step that stopped itself. A 2 would mean that it was resumed after
    // its next wait.
    EXPECT_EQ(s.ticks, 1);
}

TEST_F(SequencesTest, DelayedCallsByNameRunOnceDueAndCanBeCancelled) {
    Sequencer& s = Make();
    s.Invoke("EnableButtons", 1.0f);
    EXPECT_TRUE(s.IsInvoking("EnableButtons"));
    // The call is due at 1 second, which is frame 60, so 59 frames must not trigger it.
    E().RunFrames(59);
    EXPECT_TRUE(Notes(s).empty());
    E().Frame();
    EXPECT_EQ(Notes(s), (std::vector<std::string>{"EnableButtons@60"}));
    EXPECT_FALSE(s.IsInvoking("EnableButtons"));

    s.Invoke("EnableButtons", 0.5f);
    s.CancelInvoke("EnableButtons");
    s.Invoke("NoSuchThing", 0.0f);
    // Forty frames go beyond the 30 that half a second takes, so a cancelled call that was still
    // pending would show up.
    E().RunFrames(40);
    EXPECT_EQ(Notes(s).size(), 1u);
    EXPECT_TRUE(Log::Contains("Trying to Invoke method: Sequencer.NoSuchThing couldn't be called."));
}

TEST_F(SequencesTest, OperationsByNameTakeOneOptionalArgument) {
    Sequencer& s = Make();
    EXPECT_TRUE(s.CallOperation("SetValue", OpArg{42}));
    EXPECT_EQ(s.value, 42);
    // A float passed to an int operation is cut off, not rounded: 3.9 becomes 3.
    EXPECT_TRUE(s.CallOperation("SetValue", OpArg{3.9f}));
    EXPECT_EQ(s.value, 3);
    EXPECT_TRUE(s.CallOperation("SetName", OpArg{std::string("Rose")}));
    EXPECT_EQ(s.name, "Rose");
    EXPECT_TRUE(s.CallOperation("SetValue", OpArg{}));  // missing argument: the default
    EXPECT_EQ(s.value, 0);
    EXPECT_FALSE(s.CallOperation("Unknown", {}));
    s.Owner().AddComponent<Sequencer>();
    // The message goes to each component on the object that has the operation, and the result
    // counts them: two Sequencers here.
    EXPECT_EQ(s.Owner().SendMessage("SetValue", OpArg{9}), 2);
    for (auto* each : s.Owner().GetComponents<Sequencer>()) EXPECT_EQ(each->value, 9);
}

TEST_F(SequencesTest, EventHandlersHaveIdentityAndRaiseOverASnapshot) {
    LoadScene("A", [](Scene& s) {
        s.CreateObject("L1").AddComponent<Listener>();
        s.CreateObject("L2").AddComponent<Listener>();
    });
    auto* l1 = E().Scenes().ActiveScene()->Find("L1")->GetComponent<Listener>();
    auto* l2 = E().Scenes().ActiveScene()->Find("L2")->GetComponent<Listener>();
    Event<> onLevelUp;
    onLevelUp.Add(l1, &Listener::Hear);
    onLevelUp.Add(l1, &Listener::Hear);  // twice is allowed
    onLevelUp.Add(l2, &Listener::Hear);
    onLevelUp.Raise();
    EXPECT_EQ(l1->heard, 2);
    // Handlers are matched by listener and method. One of the two equal entries is left, so the
    // next raise adds 1 to l1, from 2 to 3.
    onLevelUp.Remove(l1, &Listener::Hear);  // removes one of the two
    onLevelUp.Raise();
    EXPECT_EQ(l1->heard, 3);
    EXPECT_EQ(l2->heard, 2);

    // A handler that adds and removes during a raise only changes the next raise.
    Event<> chain;
    int late = 0;
    // A lambda can't be compared with another, so it is registered under an owner pointer and a
    // number that serve as its identity.
    chain.Add(&chain, 1, [&] {
        chain.Add(&chain, 2, [&] { ++late; });
        chain.Remove(l2, &Listener::Hear);
    });
    chain.Add(l2, &Listener::Hear);
    chain.Raise();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(l2->heard, 3);  // was in the snapshot
    // Now the handler added in the first raise runs, and late becomes 1. This raise adds one more,
    // which again has to wait for the next.
    chain.Raise();
    EXPECT_EQ(late, 1);
    EXPECT_EQ(l2->heard, 3);

    // A destroyed listener is skipped, then dropped.
    DestroyImmediate(l2->Owner());
    onLevelUp.Raise();
    EXPECT_EQ(l1->heard, 4);
    // Only l1's remaining entry is left: the raise dropped the entry whose listener was gone.
    EXPECT_EQ(onLevelUp.HandlerCount(), 1u);
    onLevelUp.Clear();
    EXPECT_FALSE(onLevelUp.HasHandlers());
}

}  // namespace
