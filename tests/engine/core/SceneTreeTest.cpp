// Scene tree: lookups, handles, copies, survivors and scene loads.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

// The tests build small object trees, then change them by copying, moving, destroying or loading
// scenes, and check what lookups and handles report afterwards. Marker is the probe: its value
// shows whether fields survive, awakeCount shows how often an object was woken, and target shows
// where a reference leads after a copy. Scenes are registered by name with a builder function,
// which runs when that scene is loaded. Loads asked for between frames take effect at once, while
// background loads need the test to run frames.
class Marker : public BehaviourOf<Marker> {
public:
    int value = 0;
    Ref<SceneObject> target;  // may point inside or outside a copied subtree
    int awakeCount = 0;
    void Awake() override { ++awakeCount; }
    // Called on a copy with the map from originals to their copies. A target inside the copied
    // subtree is exchanged for its counterpart; one outside is kept. Without this the copy would
    // go on pointing into the original.
    void RemapReferences(const CloneMap& map) override { target = map.Remap(target); }
};

class SceneTreeTest : public testing_support::EngineTest {};

TEST_F(SceneTreeTest, FindsByPathChildIndexAndComponentType) {
    Scene& s = LoadScene("Stage", [](Scene& s) {
        auto& canvas = s.CreateObject("Canvas");
        auto& popups = canvas.AddChild("PopUps");
        popups.AddChild("PopUpMessage").AddChild("AnimationHolder").AddChild("Body");
        auto& hidden = popups.AddChild("PopUpRate");
        hidden.SetActive(false);
        hidden.AddComponent<Marker>().value = 7;
    });
    SceneObject* body = s.Find("Canvas/PopUps/PopUpMessage/AnimationHolder/Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Path(), "Canvas/PopUps/PopUpMessage/AnimationHolder/Body");
    EXPECT_EQ(s.Find("Canvas/PopUps/Missing"), nullptr);
    // Children are indexed from 0 in the order they were added, so PopUpRate is 1. An index past
    // the end gives null instead of failing.
    EXPECT_EQ(s.Find("Canvas")->Find("PopUps")->Child(1)->Name(), "PopUpRate");
    EXPECT_EQ(s.Find("Canvas")->Find("PopUps")->Child(5), nullptr);
    // Child lookups see inactive objects; scene-wide lookups only active ones.
    EXPECT_NE(s.Find("Canvas/PopUps/PopUpRate"), nullptr);
    // The object is there, as the path lookup above proves, but it is inactive, so searches
    // through the engine pass over it and its components.
    EXPECT_EQ(E().FindObject("PopUpRate"), nullptr);
    EXPECT_EQ(E().FindFirstComponent<Marker>(), nullptr);
    s.Find("Canvas/PopUps/PopUpRate")->SetActive(true);
    EXPECT_EQ(E().FindFirstComponent<Marker>()->value, 7);
    // The engine-wide search takes a full path as well as a bare name.
    EXPECT_EQ(E().FindObject("Canvas/PopUps/PopUpRate"), s.Find("Canvas/PopUps/PopUpRate"));
}

TEST_F(SceneTreeTest, HandlesReadAbsentAfterDestroyAndAfterTheSceneIsUnloaded) {
    E().Scenes().Register("One", [](Scene& s) { s.CreateObject("A").AddComponent<Marker>(); });
    E().Scenes().Register("Two", [](Scene& s) { s.CreateObject("B"); });
    E().Scenes().LoadScene("One");
    Ref<SceneObject> a(E().Scenes().ActiveScene()->Find("A"));
    Ref<Marker> marker(a->GetComponent<Marker>());
    ASSERT_TRUE(marker);
    // Loading the second scene destroys the objects of the first, and handles to the object and to
    // its component both turn empty.
    E().Scenes().LoadScene("Two");
    EXPECT_FALSE(a);
    EXPECT_FALSE(marker);
    EXPECT_EQ(marker.Get(), nullptr);

    SceneObject* b = E().Scenes().ActiveScene()->Find("B");
    auto& m = b->AddComponent<Marker>();
    Ref<Marker> mref(&m);
    // Given a component, this removes just that component; the object that held it stays in the
    // scene.
    DestroyImmediate(m);
    EXPECT_FALSE(mref);
    EXPECT_NE(E().Scenes().ActiveScene()->Find("B"), nullptr);
}

TEST_F(SceneTreeTest, SurvivorsKeepTheirStateAcrossLoads) {
    E().Scenes().Register("One", [](Scene& s) { s.CreateObject("Holder").AddComponent<Marker>().value = 3; });
    E().Scenes().Register("Two", [](Scene&) {});
    E().Scenes().LoadScene("One");
    SceneObject* holder = E().Scenes().ActiveScene()->Find("Holder");
    // Must come before the next load, which would otherwise destroy the holder with its scene.
    DontDestroyOnLoad(*holder);
    Ref<Marker> marker(holder->GetComponent<Marker>());
    E().Scenes().LoadScene("Two");
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->value, 3);
    // Still 1: the survivor is carried over as it is and isn't woken again by the new scene. The
    // raw pointer below stays valid for the same reason.
    EXPECT_EQ(marker->awakeCount, 1);
    EXPECT_EQ(E().FindObject("Holder"), holder);
}

TEST_F(SceneTreeTest, InstantiateCopiesTheSubtreeWakesItAndRemapsInnerReferences) {
    Scene& s = LoadScene("A", [](Scene& s) {
        // Created first, because the builder looks it up again further down to set a reference
        // that leads out of the copied subtree.
        s.CreateObject("Outside");
        auto& tpl = s.CreateObject("Row");
        tpl.GetTransform().SetLocalPosition({1, 2, 0});
        auto& icon = tpl.AddChild("Icon");
        auto& m = tpl.AddComponent<Marker>();
        m.value = 5;
        m.target = Ref<SceneObject>(&icon);
        auto& outer = icon.AddComponent<Marker>();
        outer.target = Ref<SceneObject>(s.Find("Outside"));
        icon.SetActive(false);
    });
    SceneObject* tpl = s.Find("Row");
    SceneObject& parent = s.CreateObject("List");
    SceneObject& copy = Instantiate(*tpl, &parent);
    EXPECT_EQ(copy.Name(), "Row");
    EXPECT_EQ(copy.Parent(), &parent);
    ASSERT_EQ(copy.ChildCount(), 1u);
    EXPECT_FALSE(copy.Child(0)->ActiveSelf());
    auto* m = copy.GetComponent<Marker>();
    EXPECT_EQ(m->value, 5);
    // The template woke once, so its count is 1. The copy takes over that 1 and its own Awake
    // makes it 2. A count of 1 would mean that fields were copied after waking, or that the copy
    // never woke.
    EXPECT_EQ(m->awakeCount, tpl->GetComponent<Marker>()->awakeCount + 1);  // fields copied, then woken
    EXPECT_EQ(m->target.Get(), copy.Child(0));  // inside the copy: remapped
    EXPECT_EQ(copy.Child(0)->GetComponent<Marker>()->target.Get(), s.Find("Outside"));
    EXPECT_EQ(copy.Child(0)->GetComponent<Marker>()->awakeCount, 0);  // inactive: asleep
    // The local position is copied unchanged, although the copy now hangs under another parent.
    EXPECT_EQ(copy.GetTransform().LocalPosition(), (Vec3{1, 2, 0}));
}

TEST_F(SceneTreeTest, DetachedTemplatesNeverWake) {
    // A detached object belongs to no scene, so adding a component doesn't wake it. That makes it
    // usable as a template whose fields stay as they were set.
    auto tpl = SceneObject::CreateDetached("Template");
    auto& m = tpl->AddComponent<Marker>();
    EXPECT_EQ(m.awakeCount, 0);
    LoadScene("A", [](Scene&) {});
    SceneObject& copy = Instantiate(*tpl);
    // The template's count of 0 is copied and then raised by the copy's own Awake. The template
    // itself stays at 0.
    EXPECT_EQ(copy.GetComponent<Marker>()->awakeCount, 1);
    EXPECT_EQ(m.awakeCount, 0);
}

TEST_F(SceneTreeTest, UnknownSceneNamesAreReportedWithAMessage) {
    try {
        E().Scenes().LoadScene("Nowhere");
        FAIL() << "expected an error";
    } catch (const SceneLoadError& error) {
        EXPECT_NE(std::string(error.what()).find("Nowhere"), std::string::npos);
    }
    // The background form throws from the call itself, so a wrong name doesn't have to be
    // discovered later through the returned handle.
    EXPECT_THROW(E().Scenes().LoadSceneAsync("Nowhere"), SceneLoadError);
}

TEST_F(SceneTreeTest, LoadsRequestedDuringAFrameHappenAtItsEndAndBackgroundLoadsAFrameLater) {
    E().Scenes().Register("One", [](Scene& s) { s.CreateObject("A"); });
    E().Scenes().Register("Two", [](Scene& s) { s.CreateObject("B"); });
    E().Scenes().Register("Three", [](Scene& s) { s.CreateObject("C"); });
    E().Scenes().LoadScene("One");
    EXPECT_EQ(E().Scenes().ActiveScene()->Name(), "One");
    // Build indices follow the order of registration, starting at 0: "One" is 0 and "Two" is 1.
    EXPECT_EQ(E().Scenes().ActiveScene()->BuildIndex(), 0);

    auto async = E().Scenes().LoadSceneAsync("Two");
    E().Frame();  // request seen; the old scene still runs
    EXPECT_EQ(E().Scenes().ActiveScene()->Name(), "One");
    EXPECT_FALSE(async->IsDone());
    // The second frame completes the switch, and the handle reports done only now.
    E().Frame();
    EXPECT_EQ(E().Scenes().ActiveScene()->Name(), "Two");
    EXPECT_TRUE(async->IsDone());
    EXPECT_EQ(E().Scenes().ActiveScene()->BuildIndex(), 1);
}

TEST_F(SceneTreeTest, SiblingOrderCanBeChangedAmongChildrenAndRoots) {
    Scene& s = LoadScene("A", [](Scene& s) {
        auto& list = s.CreateObject("List");
        for (const char* n : {"a", "b", "c"}) list.AddChild(n);
        s.CreateObject("Other");
    });
    SceneObject* list = s.Find("List");
    // The order a, b, c becomes b, c, a. Moving "c" to index 0 then gives c, b, a, which leaves
    // "a" at index 2.
    list->Child(0)->SetAsLastSibling();
    EXPECT_EQ(list->Child(0)->Name(), "b");
    EXPECT_EQ(list->Child(2)->Name(), "a");
    list->Find("c")->SetSiblingIndex(0);
    EXPECT_EQ(list->Child(0)->Name(), "c");
    EXPECT_EQ(list->Find("a")->SiblingIndex(), 2);
    // Root objects have a sibling order of their own, kept by the scene: List, Other becomes
    // Other, List.
    s.Find("Other")->SetAsFirstSibling();
    EXPECT_EQ(s.Roots().front()->Name(), "Other");
    auto detached = SceneObject::CreateDetached("Alone");
    detached->SetSiblingIndex(3);  // no siblings: nothing happens
    EXPECT_EQ(detached->SiblingIndex(), 0);
}

TEST_F(SceneTreeTest, ReparentingKeepsTheWorldPlacementAndRefusesCycles) {
    Scene& s = LoadScene("A", [](Scene& s) {
        auto& a = s.CreateObject("A");
        a.GetTransform().SetLocalPosition({10, 0, 0});
        a.GetTransform().SetLocalScale({2, 2, 1});
        auto& b = s.CreateObject("B");
        b.GetTransform().SetLocalPosition({4, 6, 0});
    });
    SceneObject* a = s.Find("A");
    SceneObject* b = s.Find("B");
    // The world position has to stay at (4, 6), so the local one is worked out from the new
    // parent: x is (4 - 10) / 2 = -3, since the parent sits at 10 with scale 2.
    b->SetParent(a);
    EXPECT_EQ(b->Parent(), a);
    EXPECT_NEAR(b->GetTransform().Position().x, 4, 1e-5);
    EXPECT_NEAR(b->GetTransform().Position().y, 6, 1e-5);
    EXPECT_NEAR(b->GetTransform().LocalPosition().x, -3, 1e-5);
    // B is already under A. The request is refused with a log line, not an exception, and A stays
    // a root.
    a->SetParent(b);  // would make a loop
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_TRUE(Log::Contains("under its own descendant"));
}

}  // namespace
