// Buttons: persistent (scene-bound) and run-time click listeners, clicks from code, copies,
// interactable and the colour tint.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

using namespace engine;
using namespace ui_test;

namespace {

// Checks which listeners a button's click event runs, in what order, and how its state gates
// clicks and tints its image. The fixture builds a scene with one button whose persistent listener
// calls a recorder by operation name, and tests add run-time listeners on top. Listeners append a
// word to this shared list, so comparing the whole list checks both who ran and the order. The
// list outlives a test, so it is cleared in SetUp and again between the steps of a test.
std::vector<std::string> g_calls;

class Recorder : public BehaviourOf<Recorder> {
public:
    std::string tag = "member";
    static void DeclareOperations(OperationTable<Recorder>& ops) {
        // Persistent listeners find their method by these names, so a rename here must be matched
        // in the AddPersistentListener calls. OnClick is left out because tests pass it only as a
        // member pointer.
        ops.Add("Record", &Recorder::Record);
        ops.Add("Mark", &Recorder::Mark);
        ops.Add("DestroyObject", &Recorder::DestroyObject);
    }
    void DestroyObject(Object* target) {
        // Recorded before the cast, so the call shows up even when the target is null or not a
        // SceneObject and nothing is destroyed.
        g_calls.push_back("destroy");
        if (auto* o = dynamic_cast<SceneObject*>(target)) engine::DestroyImmediate(*o);
    }
    void Record(const std::string& what) { g_calls.push_back(what); }
    // The name is read at call time, which lets a renamed copy be told from its template.
    void Mark() { g_calls.push_back("mark:" + Owner().Name()); }
    void OnClick() { g_calls.push_back(tag); }
};

class ButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_calls.clear();
        UiScene([](Scene& s, SceneObject& canvas) {
            SceneObject& o = CreateUiObject(canvas, "Button", {200, 100});
            o.AddComponent<Image>();
            auto& button = o.AddComponent<Button>();
            auto& recorder = s.CreateObject("Recorder").AddComponent<Recorder>();
            button.onClick.AddPersistentListener(&recorder, "Record", std::string("persistent"));
        });
        // Both are plain pointers into the scene; a test that destroys either object must not use
        // its pointer afterwards.
        button_ = CanvasObject().Find("Button")->GetComponent<Button>();
        recorder_ = E().Scenes().ActiveScene()->Find("Recorder")->GetComponent<Recorder>();
    }
    // The button sits in the middle of the screen.
    void TapButton() { Tap({960, 540}); }

    Button* button_ = nullptr;
    Recorder* recorder_ = nullptr;
};

TEST_F(ButtonTest, PersistentListenersRunBeforeRunTimeOnesAndSurviveRemoveAll) {
    int owner = 0;
    // The address of owner together with the id 1 is the key that RemoveListener needs later; the
    // int's value is never read.
    button_->onClick.AddListener(&owner, 1, [] { g_calls.push_back("lambda"); });
    button_->onClick.AddListener(recorder_, &Recorder::OnClick);
    TapButton();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"persistent", "lambda", "member"}));

    button_->onClick.RemoveListener(&owner, 1);
    g_calls.clear();
    TapButton();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"persistent", "member"}));

    // Only the run-time list is emptied, so the persistent count stays 1.
    button_->onClick.RemoveAllListeners();
    g_calls.clear();
    TapButton();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"persistent"}));
    EXPECT_EQ(button_->onClick.GetPersistentEventCount(), 1);
    EXPECT_EQ(button_->onClick.GetPersistentMethodName(0), "Record");
}

TEST_F(ButtonTest, AClickFromCodeRunsExactlyWhatATapRuns) {
    // With this listener added, the comparisons cover both kinds: persistent first, then member.
    button_->onClick.AddListener(recorder_, &Recorder::OnClick);
    TapButton();
    // A copy, because g_calls is cleared and refilled before each comparison.
    const std::vector<std::string> tapped = g_calls;
    g_calls.clear();
    button_->OnSubmit();
    EXPECT_EQ(g_calls, tapped);
    g_calls.clear();
    button_->onClick.Invoke();
    EXPECT_EQ(g_calls, tapped);
    // By name, as the back key and animation events reach it.
    g_calls.clear();
    button_->Owner().SendMessage("OnSubmit");
    EXPECT_EQ(g_calls, tapped);
}

TEST_F(ButtonTest, ANotInteractableButtonIgnoresTapsAndSubmits) {
    button_->interactable = false;
    TapButton();
    button_->OnSubmit();
    EXPECT_TRUE(g_calls.empty());
    // Invoking the event itself still runs its listeners.
    button_->onClick.Invoke();
    // One call, from the persistent listener, as this test adds no run-time ones.
    EXPECT_EQ(g_calls.size(), 1u);
    // A canvas group above can lock it as well.
    button_->interactable = true;
    // The button's own flag is back to true, so only the group on the canvas can be silencing it.
    auto& group = CanvasObject().AddComponent<CanvasGroup>();
    group.interactable = false;
    g_calls.clear();
    TapButton();
    EXPECT_TRUE(g_calls.empty());
    group.interactable = true;
    TapButton();
    EXPECT_EQ(g_calls.size(), 1u);
    // An inactive button hears nothing either.
    button_->Owner().SetActive(false);
    g_calls.clear();
    button_->OnSubmit();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ButtonTest, ListenersAddedOrRemovedDuringAClickTakeEffectNextTime) {
    int owner = 0;
    button_->onClick.AddListener(&owner, 1, [this, &owner] {
        g_calls.push_back("first");
        button_->onClick.AddListener(&owner, 2, [] { g_calls.push_back("added"); });
        // Removes a listener that is still waiting its turn in the running click.
        button_->onClick.RemoveListener(&owner, 3);
    });
    button_->onClick.AddListener(&owner, 3, [] { g_calls.push_back("removed"); });
    button_->onClick.Invoke();
    // The click works through the listeners it started with: 3 still runs though already removed,
    // and 2 does not run yet.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"persistent", "first", "removed"}));
    g_calls.clear();
    // Without this, listener 1 would run again and record "first" in the second click.
    button_->onClick.RemoveListener(&owner, 1);
    button_->onClick.Invoke();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"persistent", "added"}));
}

TEST_F(ButtonTest, ListenersOfDestroyedTargetsAreSkipped) {
    SceneObject& other = E().Scenes().ActiveScene()->CreateObject("Other");
    auto& second = other.AddComponent<Recorder>();
    second.tag = "second";
    // The lambda never touches second, so it could run without harm; it must be skipped purely
    // because its owner is gone.
    button_->onClick.AddListener(&second, 7, [] { g_calls.push_back("owned"); });
    button_->onClick.AddListener(&second, &Recorder::OnClick);
    DestroyImmediate(other);
    // This is the persistent listener's target, so the log message checked below names Record.
    DestroyImmediate(*recorder_->OwnerPtr());
    button_->onClick.Invoke();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(Log::Contains("A UI listener's target is gone; Record is not called"));
}

TEST_F(ButtonTest, CopiesKeepPersistentListenersPointingIntoTheCopy) {
    // A row template: the button's listener targets a recorder inside the row and one outside.
    SceneObject& row = CreateUiObject(CanvasObject(), "Row", {300, 100}, {0, 300});
    auto& inner = row.AddComponent<Recorder>();
    SceneObject& rowButton = CreateUiObject(row, "Button", {300, 100});
    rowButton.AddComponent<Image>();
    auto& b = rowButton.AddComponent<Button>();
    b.onClick.AddPersistentListener(&inner, "Mark");
    b.onClick.AddPersistentListener(recorder_, "Record", std::string("outside"));
    // A run-time listener on the template, there to show that copying leaves it behind.
    b.onClick.AddListener(recorder_, &Recorder::OnClick);

    SceneObject& copy = Instantiate(row, &CanvasObject());
    // Renamed before the click, so "mark:RowCopy" proves the copy's recorder ran; the template's
    // would record "mark:Row".
    copy.SetName("RowCopy");
    auto* cb = copy.Find("Button")->GetComponent<Button>();
    EXPECT_EQ(cb->onClick.GetPersistentTarget(0), copy.GetComponent<Recorder>());
    // A target outside the copied row stays the same object.
    EXPECT_EQ(cb->onClick.GetPersistentTarget(1), recorder_);
    EXPECT_EQ(cb->onClick.RuntimeListenerCount(), 0u);
    cb->onClick.Invoke();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"mark:RowCopy", "outside"}));
    EXPECT_EQ(cb->targetGraphic.Get(), copy.Find("Button")->GetComponent<Image>());
}

TEST_F(ButtonTest, TintsItsGraphicByState) {
    auto* image = CanvasObject().Find("Button")->GetComponent<Image>();
    // With no fade the tint takes its final value straight away and can be compared exactly.
    button_->colors.fadeDuration = 0;
    E().Frame();
    EXPECT_EQ(image->TintColor(), button_->colors.normalColor);
    Down({960, 540});
    EXPECT_EQ(image->TintColor(), button_->colors.pressedColor);
    Up({960, 540});
    // Still hovered by the mouse.
    EXPECT_EQ(image->TintColor(), button_->colors.highlightedColor);
    button_->interactable = false;
    E().Frame();
    EXPECT_EQ(image->TintColor(), button_->colors.disabledColor);
    EXPECT_NEAR(image->FinalColor().a, button_->colors.disabledColor.a, 1e-6);
    // Fading takes the fade duration of unscaled time.
    button_->colors.fadeDuration = 0.1f;
    button_->interactable = true;
    E().RunFrames(2);  // the fade starts in the first, one frame of it has passed after the second
    const Color midway = image->TintColor();
    // Only bounds are checked: the fade has left the disabled alpha but not yet reached 1.
    EXPECT_GT(midway.a, button_->colors.disabledColor.a);
    EXPECT_LT(midway.a, 1);
    // Enough frames to finish the 0.1 second fade. It ends on the highlighted colour because the
    // pointer still rests on the button.
    E().RunFrames(10);
    EXPECT_EQ(image->TintColor(), button_->colors.highlightedColor);
}

TEST_F(ButtonTest, AListenerMayDestroyTheButtonItIsCalledFrom) {
    // Clicked from code (no hook of the button runs), the first listener destroys the button at
    // once; the rest of this click still runs.
    button_->onClick.AddPersistentListener(recorder_, "DestroyObject",
                                           Ref<Object>(button_->OwnerPtr()));
    int owner = 0;
    // Captures nothing, so it does not depend on the button that is gone by the time it runs.
    button_->onClick.AddListener(&owner, 1, [] { g_calls.push_back("after"); });
    button_->OnSubmit();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"persistent", "destroy", "after"}));
    // Looked up through the canvas, since button_ no longer points to a live object.
    EXPECT_EQ(CanvasObject().Find("Button"), nullptr);
}

}  // namespace
