// The event system: what the pointer hits, clicks, drags, hovering, selection and touches.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;
using namespace ui_test;

namespace {

// Checks how the event system turns pointer and touch input into events on scene objects. Probe
// components append "event:object" strings to this shared list, and tests drive input in reference
// coordinates, then look for, count or compare the entries. The cases cover which object is hit,
// clicks, drags, hovering, selection and touches, and an event system that is switched off,
// destroyed or absent. Tests clear the list between steps, because pointer movement from one step
// can leave enter and exit entries for the next.
std::vector<std::string> g_events;

// Records every pointer event it hears.
class Probe : public BehaviourOf<Probe>,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IPointerEnterHandler,
              public IPointerExitHandler {
public:
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    // Has, Count and the list comparisons rely on this exact form, such as "click:A".
    void Note(const char* what) { g_events.push_back(std::string(what) + ":" + Owner().Name()); }
};

// Switches the event system off, or destroys it, when pressed.
class Saboteur : public BehaviourOf<Saboteur>, public IPointerDownHandler {
public:
    // Chooses between destroying the event system's object and only deactivating it.
    bool destroy = false;
    void OnPointerDown(PointerEventData&) override {
        g_events.push_back("sabotage");
        // Dereferences Current, so a press may reach this component only while an event system is
        // active.
        SceneObject& es = EventSystem::Current()->Owner();
        if (destroy)
            DestroyImmediate(es);
        else
            es.SetActive(false);
    }
};

class DragProbe : public BehaviourOf<DragProbe>,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IEndDragHandler {
public:
    // Set to make the first drag event ask for the object's own destruction.
    bool destroyOnDrag = false;
    void OnBeginDrag(PointerEventData& e) override {
        g_events.push_back("begin:" + Owner().Name());
        // The dragged object must already be set when the begin hook runs.
        EXPECT_EQ(e.DraggedObject(), OwnerPtr());
    }
    void OnDrag(PointerEventData& e) override {
        g_events.push_back("drag:" + Owner().Name());
        last = e.ReferencePosition();
        if (destroyOnDrag) DestroyImmediate(Owner());  // deferred: refused inside its own hook
    }
    void OnEndDrag(PointerEventData&) override { g_events.push_back("end:" + Owner().Name()); }
    // Reference position of the latest drag event.
    Vec2 last;
};

// A 200 x 200 image with a probe, centred at a reference point.
SceneObject& Target(SceneObject& parent, const std::string& name, Vec2 reference,
                    Vec2 size = {200, 200}) {
    // Positions are offsets from the parent's centre, so (500, 540) becomes (-460, 0). This is
    // right only for a parent centred on the screen, such as the canvas.
    SceneObject& o = CreateUiObject(parent, name, size, reference - Vec2{960, 540});
    o.AddComponent<Image>();
    o.AddComponent<Probe>();
    return o;
}

bool Has(const std::string& e) {
    return std::find(g_events.begin(), g_events.end(), e) != g_events.end();
}
int Count(const std::string& e) {
    return static_cast<int>(std::count(g_events.begin(), g_events.end(), e));
}

class EventSystemTest : public UiTest {
protected:
    // The list outlives a test, so entries of the previous one are dropped here.
    void SetUp() override {
        UiTest::SetUp();
        g_events.clear();
    }
    // Must not be called while no event system is active; such tests compare Current with nullptr
    // instead.
    EventSystem& Events() { return *EventSystem::Current(); }
    // Returns the top-most object under a reference point, or null when nothing is hit. The ray
    // cast lists its hits from the top down, so the first one is the answer.
    SceneObject* Hit(Vec2 reference) {
        std::vector<RaycastResult> hits;
        Events().RaycastAll(Screen(reference), hits);
        return hits.empty() ? nullptr : hits.front().gameObject.Get();
    }
};

struct TopCase {
    const char* name;
    // Runs while the scene is being built, after A and B exist and before the first frame.
    std::function<void(SceneObject& canvas, SceneObject& a, SceneObject& b)> setUp;
    const char* expected;  // what a tap at the overlap hits ("" for nothing)
};

TEST_F(EventSystemTest, TheTopMostRaycastTargetUnderThePointerGetsTheEvent) {
    const TopCase cases[] = {
        {"the later sibling is drawn on top", [](SceneObject&, SceneObject&, SceneObject&) {}, "B"},
        {"raycast target off lets the pointer through",
         [](SceneObject&, SceneObject&, SceneObject& b) {
             b.GetComponent<Image>()->raycastTarget = false;
         },
         "A"},
        {"an inactive object is not hit",
         [](SceneObject&, SceneObject&, SceneObject& b) { b.SetActive(false); }, "A"},
        {"a disabled image is not hit",
         [](SceneObject&, SceneObject&, SceneObject& b) {
             b.GetComponent<Image>()->SetEnabled(false);
         },
         "A"},
        {"a transparent image still is",
         [](SceneObject&, SceneObject&, SceneObject& b) { b.GetComponent<Image>()->color.a = 0; },
         "B"},
        {"a canvas group not blocking raycasts lets through",
         [](SceneObject&, SceneObject&, SceneObject& b) {
             b.AddComponent<CanvasGroup>().blocksRaycasts = false;
         },
         "A"},
        {"a higher sorting order wins over hierarchy",
         [](SceneObject&, SceneObject& a, SceneObject&) {
             // A gets a canvas of its own, and order 5 lifts it above B although B is the later
             // sibling.
             auto& c = a.AddComponent<Canvas>();
             c.overrideSorting = true;
             c.sortingOrder = 5;
         },
         "A"},
        {"a mask clips what lies outside it",
         [](SceneObject& canvas, SceneObject&, SceneObject& b) {
             // The view covers x from 635 to 685, well away from the tap at 950, so B is clipped
             // there once it becomes its child.
             SceneObject& view = CreateUiObject(canvas, "View", {50, 50}, {-300, 0});
             view.AddComponent<RectMask2D>();
             b.SetParent(&view, true);
         },
         "A"},
        {"nothing under the pointer",
         [](SceneObject&, SceneObject& a, SceneObject& b) {
             a.SetActive(false);
             b.SetActive(false);
         },
         ""},
    };
    for (const TopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads a fresh scene, so the changes one setUp makes do not reach the next.
        UiScene([&](Scene&, SceneObject& canvas) {
            // A spans x 800 to 1000 and B 900 to 1100, so the tap at 950 lies on both.
            SceneObject& a = Target(canvas, "A", {900, 540});
            SceneObject& b = Target(canvas, "B", {1000, 540});
            c.setUp(canvas, a, b);
        });
        E().Frame();
        g_events.clear();  // the last scene's objects heard the pointer leave
        SceneObject* hit = Hit({950, 540});
        // No hit becomes an empty string, which equals the expected "" of the last case.
        EXPECT_EQ(hit ? hit->Name() : std::string(), c.expected);
        Tap({950, 540});
        // True when the expected name is not empty.
        if (*c.expected) {
            EXPECT_TRUE(Has(std::string("click:") + c.expected));
            // The covered object must not hear the click as well: when A is expected, B is
            // counted, and the other way round.
            EXPECT_EQ(Count(std::string("click:") + (c.expected[0] == 'A' ? "B" : "A")), 0);
        } else {
            // Not even an enter or down event may arrive.
            EXPECT_TRUE(g_events.empty());
        }
    }
}

TEST_F(EventSystemTest, AClickNeedsTheDownAndTheUpOnTheSameObject) {
    UiScene([](Scene&, SceneObject& canvas) {
        Target(canvas, "A", {500, 540});
        Target(canvas, "B", {1400, 540});
        // A child without handlers of its own passes events to its parent.
        SceneObject& label = CreateUiObject(*canvas.Find("A"), "Label", {50, 50});
        label.AddComponent<Image>();
    });
    Down({500, 540});
    // Released over B: the up still goes to A, which took the press, and neither object gets a
    // click.
    Up({1400, 540});
    EXPECT_TRUE(Has("down:A"));
    EXPECT_TRUE(Has("up:A"));
    EXPECT_FALSE(Has("click:A"));
    EXPECT_FALSE(Has("click:B"));
    EXPECT_FALSE(Has("down:B"));

    g_events.clear();
    Down({500, 540});  // on the label
    Move({1400, 540});
    // Coming back before the release keeps the click alive, so leaving the object for a while does
    // not cancel it.
    Move({520, 560});
    Up({520, 560});
    EXPECT_EQ(Count("click:A"), 1);

    g_events.clear();
    Down({100, 100});  // nothing there
    // Without a press on A, the release over it sends neither an up nor a click.
    Up({500, 540});
    EXPECT_FALSE(Has("click:A"));
    EXPECT_FALSE(Has("up:A"));
}

TEST_F(EventSystemTest, DraggingStartsPastTheThresholdAndFollowsThePointerOffTheObject) {
    UiScene([](Scene&, SceneObject& canvas) {
        // Target already adds a Probe, so clicks and drags on A land in the same list.
        Target(canvas, "A", {500, 540}).AddComponent<DragProbe>();
    });
    auto* drag = CanvasObject().Find("A")->GetComponent<DragProbe>();
    Down({500, 540});
    Move({505, 540});
    // Only 6 units from the press, though the pointer has moved further in all: the distance
    // counts from the press point.
    Move({500, 546});
    EXPECT_FALSE(Has("begin:A"));
    Move({500, 552});  // 12 units from the press
    EXPECT_EQ(Count("begin:A"), 1);
    // The move that starts the drag also delivers its first drag event.
    EXPECT_EQ(Count("drag:A"), 1);
    Move({1500, 900});  // far off the object
    EXPECT_EQ(Count("drag:A"), 2);
    ExpectNear(drag->last, {1500, 900}, 0.01f);
    EXPECT_EQ(
        EventSystem::Current()->PointerData(PointerEventData::kMousePointerId)->DraggedObject(),
        CanvasObject().Find("A"));
    Up({1500, 900});
    EXPECT_EQ(Count("end:A"), 1);
    EXPECT_FALSE(Has("click:A"));  // released elsewhere
    // A still pointer between moves sends no drag events.
    g_events.clear();
    Down({500, 540});
    // 60 units from the press, so this one move both starts the drag and gives the single drag
    // event counted below.
    Move({500, 600});
    E().RunFrames(3);
    EXPECT_EQ(Count("drag:A"), 1);
    Up({500, 600});
}

TEST_F(EventSystemTest, ADraggedObjectDestroyedMidDragGetsNoMoreEvents) {
    UiScene([](Scene&, SceneObject& canvas) {
        Target(canvas, "A", {500, 540}).AddComponent<DragProbe>();
        // B destroys itself from inside its drag hook, while A is destroyed from outside, between
        // two moves.
        Target(canvas, "B", {1400, 540}).AddComponent<DragProbe>().destroyOnDrag = true;
    });
    Down({500, 540});
    Move({500, 600});
    // No code of A is running here, so it goes at once and the drag is left without its object.
    DestroyImmediate(*CanvasObject().Find("A"));
    Move({500, 700});
    Up({500, 700});
    EXPECT_EQ(Count("drag:A"), 1);
    // The release must not reach the destroyed object either.
    EXPECT_FALSE(Has("end:A"));
    // One that destroys itself in its own drag handler goes at the frame's end.
    g_events.clear();
    Down({1400, 540});
    Move({1400, 600});
    // By the time Move returns the frame is over and the deferred destruction has happened.
    EXPECT_EQ(CanvasObject().Find("B"), nullptr);
    // Moving and releasing after that must add no further drag entry for B.
    Move({1400, 700});
    Up({1400, 700});
    EXPECT_EQ(Count("drag:B"), 1);
    EXPECT_TRUE(Log::Contains("DestroyImmediate of Canvas/B while its own code runs"));
}

TEST_F(EventSystemTest, DraggingAButtonInAScrollViewScrollsItInsteadOfClicking) {
    int clicks = 0;
    UiScene([&](Scene&, SceneObject& canvas) {
        SceneObject& view = CreateUiObject(canvas, "Scroll", {400, 400});
        view.AddComponent<Image>();
        view.AddComponent<RectMask2D>();
        auto& scroll = view.AddComponent<ScrollRect>();
        scroll.horizontal = false;
        SceneObject& content = CreateUiObject(view, "Content", {400, 1200});
        RectTransform& cr = *content.GetRectTransform();
        // Anchored and pivoted at the top edge, so a larger y moves the content up and shows what
        // is further down.
        cr.SetAnchors({0.5f, 1}, {0.5f, 1});
        cr.SetPivot({0.5f, 1});
        scroll.content = &content;
        SceneObject& b = CreateUiObject(content, "Button", {300, 100}, {0, -350});
        b.GetRectTransform()->SetAnchors({0.5f, 1}, {0.5f, 1});
        b.AddComponent<Image>();
        // The address of clicks serves as the listener's key as well as its counter.
        b.AddComponent<Button>().onClick.AddListener(&clicks, 1, [&clicks] { ++clicks; });
    });
    E().Frame();
    RectTransform& content = *CanvasObject().Find("Scroll/Content")->GetRectTransform();
    auto* button = CanvasObject().Find("Scroll/Content/Button")->GetComponent<Button>();
    // The view's top edge is at 540 + 200 and the button's centre lies 350 below it, giving y =
    // 390.
    const Vec2 onButton{960, 540 + 200 - 350};  // near the bottom of the view
    // A tap clicks.
    Tap(onButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(EventSystem::Current()->CurrentSelectedGameObject(), &button->Owner());
    // A drag up scrolls the content up and doesn't click, though the button follows the finger
    // and the release is on it.
    const float before = content.AnchoredPosition().y;
    DragPath(onButton, onButton + Vec2{0, 150}, 10);
    EXPECT_EQ(clicks, 1);
    // The finger travels 150 units; the check leaves 30 of them as slack for the part before the
    // drag starts.
    EXPECT_GT(content.AnchoredPosition().y, before + 120);
    std::vector<RaycastResult> hits;
    EventSystem::Current()->RaycastAll(Screen(onButton + Vec2{0, 150}), hits);
    // An ASSERT, because front() on an empty list would be undefined.
    ASSERT_FALSE(hits.empty());
    // Proves the release was over the button, so the missing click is due to the drag and not to a
    // miss.
    EXPECT_EQ(hits.front().gameObject.Get(), &button->Owner());
    EXPECT_NE(button->CurrentSelectionState(),
              Selectable::SelectionState::Pressed);  // let go when the drag began
}

TEST_F(EventSystemTest, HoveringEntersAndExitsObjectsAndTheirAncestors) {
    UiScene([](Scene&, SceneObject& canvas) {
        // A spans x 300 to 700 and y 340 to 740, with Inner in its middle 100 units, so (400, 440)
        // is on A but outside Inner.
        SceneObject& a = Target(canvas, "A", {500, 540}, {400, 400});
        SceneObject& inner = CreateUiObject(a, "Inner", {100, 100});
        inner.AddComponent<Image>();
        inner.AddComponent<Probe>();
        Target(canvas, "B", {1400, 540});
    });
    Move({400, 440});
    EXPECT_EQ(g_events, (std::vector<std::string>{"enter:A"}));
    g_events.clear();
    Move({500, 540});  // into the child: A stays entered
    EXPECT_EQ(g_events, (std::vector<std::string>{"enter:Inner"}));
    g_events.clear();
    Move({1400, 540});
    // Leaving goes from the innermost object outwards, and the new object is entered only
    // afterwards.
    EXPECT_EQ(g_events, (std::vector<std::string>{"exit:Inner", "exit:A", "enter:B"}));
    g_events.clear();
    // Empty space: B hears the exit and nothing is entered.
    Move({1900, 100});
    EXPECT_EQ(g_events, (std::vector<std::string>{"exit:B"}));
    g_events.clear();
    E().RunFrames(3);  // a still mouse over nothing: nothing happens
    EXPECT_TRUE(g_events.empty());
    EXPECT_FALSE(EventSystem::Current()->IsPointerOverGameObject());
    Move({1400, 540});
    EXPECT_TRUE(EventSystem::Current()->IsPointerOverGameObject());
}

TEST_F(EventSystemTest, TheSelectedObjectIsTheLastPressedInteractableSelectable) {
    UiScene([](Scene&, SceneObject& canvas) {
        for (const auto& [name, x] :
             {std::pair{"One", 300.0f}, std::pair{"Two", 900.0f}, std::pair{"Locked", 1500.0f}}) {
            // The names sit at reference x 300, 900 and 1500, all at height 540; subtracting 960
            // makes them offsets from the centre.
            SceneObject& o = CreateUiObject(canvas, name, {200, 200}, {x - 960, 0});
            o.AddComponent<Image>();
            o.AddComponent<Button>();
        }
        canvas.Find("Locked")->GetComponent<Button>()->interactable = false;
        // An image with a probe but no Button, so it takes presses yet cannot be selected.
        Target(canvas, "Plain", {900, 900});
    });
    EventSystem& es = Events();
    auto* one = CanvasObject().Find("One");
    auto* two = CanvasObject().Find("Two");
    Tap({300, 540});
    EXPECT_EQ(es.CurrentSelectedGameObject(), one);
    // Already selected on the down, before any click listener runs.
    Down({900, 540});
    EXPECT_EQ(es.CurrentSelectedGameObject(), two);
    Up({900, 540});
    // Losing the selection also takes the first button back to its normal look.
    EXPECT_EQ(one->GetComponent<Button>()->CurrentSelectionState(),
              Selectable::SelectionState::Normal);
    Tap({1500, 540});  // not interactable: selection cleared, not taken
    EXPECT_EQ(es.CurrentSelectedGameObject(), nullptr);
    // Selects One again, so the next tap has a selection to clear.
    Tap({300, 540});
    Tap({900, 900});  // a plain image
    EXPECT_EQ(es.CurrentSelectedGameObject(), nullptr);
    // Selected from code, to give the tap on empty space something to clear.
    es.SetSelectedGameObject(two);
    EXPECT_EQ(es.CurrentSelectedGameObject(), two);
    Tap({100, 100});  // empty space
    EXPECT_EQ(es.CurrentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, TouchesPressEnterAndLeaveLikeThePointer) {
    UiScene([](Scene&, SceneObject& canvas) {
        Target(canvas, "A", {500, 540});
        Target(canvas, "B", {1400, 540});
    });
    // Both fingers go down in the same frame, and each must keep its own pressed object.
    E().GetInput().QueueTouchDown(0, Screen({500, 540}));
    E().GetInput().QueueTouchDown(1, Screen({1400, 540}));
    E().Frame();
    EXPECT_TRUE(Has("enter:A") && Has("down:A") && Has("enter:B") && Has("down:B"));
    E().GetInput().QueueTouchUp(1, Screen({1400, 540}));
    E().Frame();
    EXPECT_EQ(Count("click:B"), 1);
    EXPECT_EQ(Count("exit:B"), 1);
    // Lifting finger 1 must not complete the press that finger 0 still holds on A.
    EXPECT_FALSE(Has("click:A"));
    E().GetInput().QueueTouchUp(0, Screen({500, 540}));
    E().Frame();
    EXPECT_EQ(Count("click:A"), 1);
    // A lifted finger no longer points at anything, so the exit comes along with the click.
    EXPECT_EQ(Count("exit:A"), 1);
    g_events.clear();
    E().RunFrames(3);  // no hovering where the fingers lifted
    EXPECT_TRUE(g_events.empty());
}

TEST_F(EventSystemTest, AHandlerMaySwitchOffOrDestroyTheEventSystemWhileItSends) {
    UiScene([](Scene&, SceneObject& canvas) {
        // A carries both the probe and the saboteur, so one press is recorded and also cuts off
        // the event system.
        Target(canvas, "A", {500, 540}).AddComponent<Saboteur>();
    });
    Down({500, 540});
    EXPECT_TRUE(Has("sabotage"));
    // An inactive event system does not count as the current one.
    EXPECT_EQ(EventSystem::Current(), nullptr);
    Up({500, 540});
    // The press was under way when the event system went off, so the release must not finish it as
    // a click.
    EXPECT_FALSE(Has("click:A"));
    // Back on, it starts afresh.
    E().Scenes().ActiveScene()->Find("EventSystem")->SetActive(true);
    // Disabled so that the next tap reaches A without switching the event system off again.
    CanvasObject().Find("A")->GetComponent<Saboteur>()->SetEnabled(false);
    g_events.clear();
    Tap({500, 540});
    EXPECT_TRUE(Has("click:A"));
    // Destroyed from a handler: it goes at the end of the frame, not under its own feet.
    CanvasObject().Find("A")->GetComponent<Saboteur>()->SetEnabled(true);
    CanvasObject().Find("A")->GetComponent<Saboteur>()->destroy = true;
    Down({500, 540});
    // Down has run its frame to the end, so the deferred destruction is already done.
    EXPECT_EQ(E().Scenes().ActiveScene()->Find("EventSystem"), nullptr);
    // Nothing is checked afterwards; the release only has to get through with no event system
    // left.
    Up({500, 540});
}

TEST_F(EventSystemTest, WithoutAnEventSystemTheUiIgnoresInputAndSaysSoOnce) {
    LoadScene("Bare", [](Scene& s) {
        s.CreateObject("Main Camera").AddComponent<Camera>();
        // The canvas and camera are set up but CreateEventSystem is not called, so the taps have
        // nobody to deliver them.
        Target(CreateCanvas(s), "A", {960, 540});
    });
    Tap({960, 540});
    Tap({960, 540});
    EXPECT_TRUE(g_events.empty());
    // Two taps but a single message: the warning is not repeated for each input.
    EXPECT_EQ(Log::CountContaining("No EventSystem in the loaded scenes"), 1u);
}

}  // namespace

namespace {

// The module may come after the scene: what exists joins in when it is installed.
class LateModuleTest : public testing_support::EngineTest {};

TEST_F(LateModuleTest, AScenesUiWorksWhenTheModuleIsInstalledAfterIt) {
    int clicks = 0;
    LoadScene("Late", [&](Scene& s) {
        s.CreateObject("Main Camera").AddComponent<Camera>();
        SceneObject& canvas = CreateCanvas(s);
        // The canvas, event system and button all exist before the module does, so installing it
        // must pick up objects that are already there.
        CreateEventSystem(s);
        SceneObject& b = CreateUiObject(canvas, "Button", {200, 200});
        b.AddComponent<Image>();
        b.AddComponent<Button>().onClick.AddListener(&clicks, 1, [&clicks] { ++clicks; });
    });
    // Must stay after LoadScene; installing it first would be the ordinary order and would not
    // test the late pick-up.
    InstallUiModule(E());
    // Down and up are queued in separate frames, each handled by its own Frame call. The point is
    // the screen's centre, where the button sits.
    E().GetInput().QueuePointerDown({960, 540});
    E().Frame();
    E().GetInput().QueuePointerUp({960, 540});
    E().Frame();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
