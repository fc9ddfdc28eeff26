// 2D trigger contacts: enter and exit per pair, who hears them, contacts ended by switching a
// collider off, shapes, the order of events, and the broad phase against a brute-force check.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Scene.h"
#include "support/TestEngine.h"

using namespace engine;

namespace {

using Lines = std::vector<std::string>;
// Points at the running test's journal so that listeners on any object can write to it without a
// reference to the fixture. It is null outside a test, which is why Listener checks it before each
// write.
Lines* g_journal = nullptr;

// Writes "<object>+<other object>" on enter and "<object>-<other object>" on exit.
class Listener : public BehaviourOf<Listener> {
public:
    // Optional hook, run after the journal line is written. The order matters: a hook may destroy
    // the other collider, so its name has to be read first.
    std::function<void(Collider2D&)> onEnter;
    void OnTriggerEnter2D(Collider2D& other) override {
        if (g_journal) g_journal->push_back(Name() + "+" + other.Name());
        if (onEnter) onEnter(other);
    }
    // Exits have no hook. They are only recorded, so tests can interfere with a contact while it
    // begins but not while it ends.
    void OnTriggerExit2D(Collider2D& other) override {
        if (g_journal) g_journal->push_back(Name() + "-" + other.Name());
    }
};

// Each test builds a scene, runs frames and compares the journal with the exact list of lines
// expected. A missing event, an extra one or a swapped order all fail the same comparison.
class ContactsTest : public testing_support::EngineTest {
protected:
    // The base set-up must come first because E() is used right after it. The journal is attached
    // before any scene is loaded, so no event of a test is missed.
    void SetUp() override {
        EngineTest::SetUp();
        InstallPhysicsModule(E());
        g_journal = &journal;
    }
    // The base tear-down runs while the journal is still attached. Exits raised during it go into
    // a member that is still alive, and the global pointer is cleared only afterwards.
    void TearDown() override {
        EngineTest::TearDown();
        g_journal = nullptr;
    }
    // Hands out the collected lines and leaves the journal empty, so each call returns only what
    // happened since the previous one. Tests also use it to drop lines they don't care about.
    Lines Take() { return std::exchange(journal, {}); }

    // A kinematic tool point like the game's: body, circle trigger, listener.
    static SceneObject& Tool(Scene& s, const std::string& name, Vec2 at, float radius = 0.1f) {
        auto& o = s.CreateObject(name);
        o.GetTransform().SetLocalPosition(at);
        // The body is what lets a tool touch a body-less sensor. A pair needs a kinematic or
        // dynamic body on at least one side.
        o.AddComponent<Rigidbody2D>().bodyType = RigidbodyType2D::Kinematic;
        auto& c = o.AddComponent<CircleCollider2D>();
        c.radius = radius;
        c.isTrigger = true;
        o.AddComponent<Listener>();
        return o;
    }
    // A body-less sensor circle.
    static SceneObject& Sensor(Scene& s, const std::string& name, Vec2 at, float radius = 0.5f) {
        // With no Rigidbody2D, two sensors lying on top of each other make no pair and write
        // nothing. The event order test relies on this for S2 and S3, which share a position.
        auto& o = s.CreateObject(name);
        o.GetTransform().SetLocalPosition(at);
        auto& c = o.AddComponent<CircleCollider2D>();
        c.radius = radius;
        c.isTrigger = true;
        o.AddComponent<Listener>();
        return o;
    }
    // Dereferences the result of Find without a check, so it is only for objects known to exist.
    // Inactive objects are found too, which lets a test switch one back on by name. To test for
    // absence, call Find directly.
    SceneObject& Obj(const std::string& path) { return *E().Scenes().ActiveScene()->Find(path); }
    // Sets the world position and resets z to 0. Moving alone writes no event: enters and exits
    // caused by movement show up after the next Frame.
    void MoveTo(const std::string& path, Vec2 p) {
        Obj(path).GetTransform().SetPosition({p.x, p.y, 0});
    }

    Lines journal;
};

// Follows one contact through its whole life. The radii are 0.5 and 0.1, so the pair touches up to
// a centre distance of 0.6; the tool starts at 5, goes to 0.55, moves about inside and leaves to
// 0.7.
TEST_F(ContactsTest, AToolMovedOverASensorEntersOnceStaysSilentAndExitsOnce) {
    LoadScene("S", [](Scene& s) {
        Sensor(s, "Sensor", {0, 0});
        Tool(s, "Tool", {5, 0});
    });
    E().RunFrames(2);
    EXPECT_TRUE(Take().empty());

    MoveTo("Tool", {0.55f, 0});  // 0.55 < 0.5 + 0.1
    E().Frame();
    // The sensor was created first, so its line comes first. The extra parentheses around the list
    // are needed because the preprocessor would otherwise split the macro argument at the comma
    // inside the braces.
    EXPECT_EQ(Take(), (Lines{"Sensor+Tool", "Tool+Sensor"}));
    EXPECT_TRUE(Physics2D::IsTouching(*Obj("Tool").GetComponent<Collider2D>(),
                                      *Obj("Sensor").GetComponent<Collider2D>()));
    // The distance is now sqrt(0.09 + 0.04), about 0.36, still under 0.6. Moving within a contact
    // must not raise a second enter, however many frames run.
    MoveTo("Tool", {-0.3f, 0.2f});
    E().RunFrames(5);
    EXPECT_TRUE(Take().empty());

    MoveTo("Tool", {-0.7f, 0});
    E().Frame();
    EXPECT_EQ(Take(), (Lines{"Sensor-Tool", "Tool-Sensor"}));
    E().RunFrames(3);
    EXPECT_TRUE(Take().empty());
    // Silence alone would not show a contact that is still stored, so the module's own count is
    // checked as well.
    EXPECT_EQ(E().GetModule<PhysicsModule>()->ContactCount(), 0u);
}

// One row of the pair rule. typeA and typeB are only used when bodyA or bodyB is true; for a side
// without a body the Static entry is a filler.
struct PairRule {
    const char* name;
    bool bodyA;
    RigidbodyType2D typeA;
    bool triggerA;
    bool bodyB;
    RigidbodyType2D typeB;
    bool triggerB;
    bool touches;
};

// Two conditions must both hold: at least one collider is a trigger, and at least one side has a
// body that is not static. The last three rows each break one of them.
TEST_F(ContactsTest, APairCountsWithATriggerAndAMovingBodyOnAtLeastOneSide) {
    using T = RigidbodyType2D;
    const PairRule rules[] = {
        {"kinematic trigger, bare trigger", true, T::Kinematic, true, false, T::Static, true, true},
        {"kinematic solid, bare trigger", true, T::Kinematic, false, false, T::Static, true, true},
        {"kinematic trigger, bare solid", true, T::Kinematic, true, false, T::Static, false, true},
        {"dynamic trigger, bare trigger", true, T::Dynamic, true, false, T::Static, true, true},
        {"two kinematic triggers", true, T::Kinematic, true, true, T::Kinematic, true, true},
        {"no bodies", false, T::Static, true, false, T::Static, true, false},
        {"static body, bare trigger", true, T::Static, true, false, T::Static, true, false},
        {"two solids", true, T::Kinematic, false, false, T::Static, false, false},
    };
    for (const PairRule& r : rules) {
        SCOPED_TRACE(r.name);
        // A and B are both left at the origin with default circles, so they overlap in every row.
        // Only the rule under test can decide whether events come.
        LoadScene(r.name, [&r](Scene& s) {
            auto make = [&s](const char* name, bool body, RigidbodyType2D type, bool trigger) {
                auto& o = s.CreateObject(name);
                if (body) o.AddComponent<Rigidbody2D>().bodyType = type;
                o.AddComponent<CircleCollider2D>().isTrigger = trigger;
                o.AddComponent<Listener>();
            };
            make("A", r.bodyA, r.typeA, r.triggerA);
            make("B", r.bodyB, r.typeB, r.triggerB);
        });
        Take();  // the previous case's scene ended its contacts on unload
        E().Frame();
        // The empty list matters as much as the full one, since the rows that do not touch must
        // write nothing at all. The parentheses shield the commas in the braces from the macro.
        EXPECT_EQ(Take(), (r.touches ? Lines{"A+B", "B+A"} : Lines{}));
    }
}

// A child collider without a body of its own belongs to the body of its ancestor. That decides
// which pairs are skipped, who hears the events and what happens when the body stops being
// simulated.
TEST_F(ContactsTest, CollidersOfOneBodyNeverTouchAndANonSimulatedBodyIsOut) {
    LoadScene("Body", [](Scene& s) {
        auto& tool = Tool(s, "Cursor", {0, 0});
        auto& tip = tool.AddChild("Tip");
        tip.AddComponent<CircleCollider2D>().isTrigger = true;
        tip.AddComponent<Listener>();
        Sensor(s, "Sensor", {3, 0});
    });
    E().Frame();
    EXPECT_TRUE(Take().empty());  // cursor and tip share the body

    // A collider below its body: the body's object hears it too, after the collider's own.
    MoveTo("Cursor", {3.9f, 0});  // only the tip (radius 0.5) reaches the sensor at distance 0.9
    // The cursor's own circle now reaches 0.01 + 0.5 = 0.51, well short of the distance 0.9, while
    // the tip reaches 0.5 + 0.5 = 1.0. The single contact therefore belongs to the tip.
    Obj("Cursor").GetComponent<CircleCollider2D>()->radius = 0.01f;
    E().Frame();
    // One pair gives three lines: the tip's object, then the object holding its body, then the
    // sensor. The sensor hears the tip as the other side, not the cursor.
    EXPECT_EQ(Take(), (Lines{"Tip+Sensor", "Cursor+Sensor", "Sensor+Tip"}));

    // The flag is set on the cursor's body, yet it is the tip that drops out: all colliders
    // attached to a body leave with it.
    Obj("Cursor").GetComponent<Rigidbody2D>()->simulated = false;
    E().Frame();
    EXPECT_EQ(Take(), (Lines{"Tip-Sensor", "Cursor-Sensor", "Sensor-Tip"}));
    // The point is the tip's centre. The sensor ends at x = 3.5, so nothing else could answer
    // here.
    EXPECT_EQ(Physics2D::OverlapPoint({3.9f, 0}), nullptr);  // out of queries as well
}

// Unlike movement, switching a collider off ends its contacts inside the call itself. No Frame is
// run between the switch and the check of the exits.
TEST_F(ContactsTest, SwitchingAColliderOffMidContactEndsItAtOnce) {
    LoadScene("Off", [](Scene& s) {
        Sensor(s, "Sensor", {0, 0});
        Tool(s, "Tool", {0, 0});
    });
    E().Frame();
    ASSERT_EQ(Take().size(), 2u);
    auto* toolCollider = Obj("Tool").GetComponent<CircleCollider2D>();

    // Disabled: both sides hear the exit, right away.
    toolCollider->SetEnabled(false);
    // Exits raised by a switch go to the other side first and then to the collider that was
    // switched off. The removal at the end of this test shows the same rule with the roles
    // swapped.
    EXPECT_EQ(Take(), (Lines{"Sensor-Tool", "Tool-Sensor"}));
    E().RunFrames(2);
    EXPECT_TRUE(Take().empty());
    toolCollider->SetEnabled(true);
    EXPECT_TRUE(Take().empty());  // enters come with the next contact step
    E().Frame();
    EXPECT_EQ(Take(), (Lines{"Sensor+Tool", "Tool+Sensor"}));

    // Deactivated: only the other side hears it.
    Obj("Tool").SetActive(false);
    // The tool's listener sits on the object that was deactivated, so it gets no exit. Compare the
    // disabled collider above, whose object stayed active and did hear it.
    EXPECT_EQ(Take(), (Lines{"Sensor-Tool"}));
    Obj("Tool").SetActive(true);
    E().Frame();
    // Reactivating counts as a new contact, so both sides hear a fresh enter even though neither
    // object moved.
    EXPECT_EQ(Take(), (Lines{"Sensor+Tool", "Tool+Sensor"}));

    // The sensor's collider removed alone: its object stays, so both sides hear it.
    DestroyImmediate(*Obj("Sensor").GetComponent<CircleCollider2D>());
    EXPECT_EQ(Take(), (Lines{"Tool-Sensor", "Sensor-Tool"}));
}

// Covers immediate and deferred destruction. In both, the surviving side hears an exit and the
// destroyed object hears nothing.
TEST_F(ContactsTest, DestroyedObjectsEndTheirContactsAndHearNothing) {
    LoadScene("Gone", [](Scene& s) {
        Sensor(s, "Sensor", {0, 0});
        Tool(s, "Tool", {0, 0});
        Tool(s, "Tool2", {0.2f, 0});
    });
    E().Frame();
    // Three pairs with two lines each. Tool and Tool2 are 0.2 apart, exactly the sum of their
    // radii 0.1 + 0.1, so circles that just meet count as touching.
    ASSERT_EQ(Take().size(), 6u);

    DestroyImmediate(Obj("Tool"));
    EXPECT_EQ(Take(), (Lines{"Sensor-Tool", "Tool2-Tool"}));
    Destroy(Obj("Tool2"));  // deferred: ends with the frame
    E().Frame();
    EXPECT_EQ(Take(), (Lines{"Sensor-Tool2"}));
    E().Frame();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(E().GetModule<PhysicsModule>()->ContactCount(), 0u);
}

// Listeners change the set of contacts while the enters are still being delivered. Events already
// delivered must be matched by exits, and sides that are gone or were never told must get nothing
// further.
TEST_F(ContactsTest, ListenersMayDestroyOrSwitchOffTheOtherSideWhileHearingTheEnter) {
    LoadScene("Rude", [](Scene& s) {
        Sensor(s, "Sensor", {0, 0});
        Tool(s, "Tool", {5, 0});
        Tool(s, "Pin", {-5, 0});
    });
    // The sensor eats tools: it destroys whatever enters.
    Obj("Sensor").GetComponent<Listener>()->onEnter = [](Collider2D& other) {
        // Runs inside the delivery of the enter, before the tool has been told about the pair.
        DestroyImmediate(other.Owner());
    };
    // The pin switches the sensor off when it arrives.
    Obj("Pin").GetComponent<Listener>()->onEnter = [](Collider2D& other) {
        other.SetEnabled(false);
    };
    MoveTo("Tool", {0, 0});
    E().Frame();
    // The tool went before hearing its own enter, so it hears nothing more.
    EXPECT_EQ(Take(), (Lines{"Sensor+Tool", "Sensor-Tool"}));
    EXPECT_EQ(E().Scenes().ActiveScene()->Find("Tool"), nullptr);

    // Without this the sensor would destroy the pin on arrival, and the pin's own hook would never
    // run.
    Obj("Sensor").GetComponent<Listener>()->onEnter = nullptr;
    MoveTo("Pin", {0, 0});
    E().Frame();
    // The sensor heard the enter, the pin too (and switched it off), so both hear the exit.
    EXPECT_EQ(Take(), (Lines{"Sensor+Pin", "Pin+Sensor", "Pin-Sensor", "Sensor-Pin"}));
    E().Frame();
    // The sensor's collider is still off, so the pair must not enter again although the two
    // circles remain on top of each other.
    EXPECT_TRUE(Take().empty());
}

// Within a step, events follow the creation order of the objects, and all exits come before the
// first enter.
TEST_F(ContactsTest, EventsComeInPairOrderExitsBeforeEnters) {
    // Created in the order S2, T, S1: pairs are (S2, T) then (T, S1).
    LoadScene("Order", [](Scene& s) {
        Sensor(s, "S2", {1, 0}, 0.3f);
        Tool(s, "T", {-1, 0}, 0.1f);
        Sensor(s, "S1", {-1, 0}, 0.3f);
        Sensor(s, "S3", {1, 0}, 0.3f);
    });
    E().Frame();
    EXPECT_EQ(Take(), (Lines{"T+S1", "S1+T"}));
    MoveTo("T", {1, 0});  // leaves S1, reaches S2 and S3 in one step
    E().Frame();
    // The exits of (T, S1) come first even though S2 was created before T. The enters then run as
    // (S2, T) and (T, S3), each pair naming the earlier object first.
    EXPECT_EQ(Take(), (Lines{"T-S1", "S1-T", "S2+T", "T+S2", "T+S3", "S3+T"}));
    // S1 is 2 away and the reach is now 2 + 0.3. S2 and S3 stay in contact throughout, so only the
    // S1 pair writes lines.
    Obj("T").GetComponent<CircleCollider2D>()->radius = 2;  // reaches S1 again without moving
    E().Frame();
    EXPECT_EQ(Take(), (Lines{"T+S1", "S1+T"}));
}

struct ShapeCase {
    const char* name;
    float boxRotation;
    Vec2 circleAt;
    bool touches;
};

TEST_F(ContactsTest, BoxesTurnWithTheirObjectAndCirclesScaleWithTheLargerAxis) {
    // A 2 x 2 box turned 45 degrees is a diamond reaching sqrt(2) along the axes.
    const ShapeCase cases[] = {
        {"square, near the corner", 0, {0.95f, 0.95f}, true},
        {"diamond, same point", 45, {0.95f, 0.95f}, false},
        {"square, beside the edge", 0, {1.2f, 0}, false},
        {"diamond, on its tip", 45, {1.45f, 0}, true},
        {"diamond, past its tip", 45, {1.6f, 0}, false},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadScene(c.name, [&c](Scene& s) {
            auto& box = s.CreateObject("Box");
            box.GetTransform().SetLocalRotation(c.boxRotation);
            // The size is the full width and height, so the unturned box ends at 1 on each axis.
            // The box is solid and has no body; the tool brings both the trigger and the moving
            // body.
            box.AddComponent<BoxCollider2D>().size = {2, 2};
            box.AddComponent<Listener>();
            Tool(s, "Tool", c.circleAt, 0.1f);
        });
        // Drops the exits that the previous case's scene wrote while being replaced.
        Take();
        E().Frame();
        EXPECT_EQ(Take(), (c.touches ? Lines{"Box+Tool", "Tool+Box"} : Lines{}));
    }

    LoadScene("Scaled", [](Scene& s) {
        auto& parent = s.CreateObject("Parent");
        // The negative scale flips the direction of the offset: 0.5 * -3 = -1.5, which takes the
        // centre from -3 to -4.5. The radius uses the size of the larger factor without its sign,
        // 0.5 * 3 = 1.5.
        parent.GetTransform().SetLocalScale({1, -3, 1});
        auto& circle = parent.AddChild("Circle");
        circle.GetTransform().SetLocalPosition({0, 1, 0});  // world (0, -3)
        auto& c = circle.AddComponent<CircleCollider2D>();
        c.radius = 0.5f;
        c.offset = {0, 0.5f};  // world (0, -4.5)
    });
    // World radius 1.5 around (0, -4.5).
    EXPECT_NE(Physics2D::OverlapPoint({1.45f, -4.5f}), nullptr);
    // The distance from the centre is 1.4, inside 1.5; the two points below are both 1.6 away. No
    // frame has run since loading, so queries work without a contact step.
    EXPECT_NE(Physics2D::OverlapPoint({0, -5.9f}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({0, -6.1f}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({0, -2.9f}), nullptr);
}

// Queries order their results by depth, with the smaller z first. Back at z = 5 and Front at z =
// -5 overlap in the plane, so depth alone decides between them.
TEST_F(ContactsTest, QueriesFindCollidersByPointAndCircleNearestTheCameraFirst) {
    LoadScene("Query", [](Scene& s) {
        auto& back = Sensor(s, "Back", {0, 0}, 1);
        back.GetTransform().SetLocalPosition({0, 0, 5});
        auto& front = Sensor(s, "Front", {0.5f, 0}, 1);
        front.GetTransform().SetLocalPosition({0.5f, 0, -5});
        Sensor(s, "Other", {3, 0}, 0.5f).SetLayer(5);
    });
    // Guards the next lines, which dereference the result of the same query.
    ASSERT_NE(Physics2D::OverlapPoint({0.2f, 0}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0})->Name(), "Front");
    EXPECT_EQ(Physics2D::OverlapPoint({-0.8f, 0})->Name(), "Back");
    EXPECT_EQ(Physics2D::OverlapPointAll({0.2f, 0}).size(), 2u);
    EXPECT_EQ(Physics2D::OverlapPoint({3, 0}, ~(1 << 5)), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({3, 0}, 1 << 5)->Name(), "Other");
    // The circle's reach is added to each radius. Front is 1.5 away and 1.6 is allowed, Other is 1
    // away and 1.1 is allowed, and Back at distance 2 is beyond its 1.6.
    const auto all = Physics2D::OverlapCircleAll({2, 0}, 0.6f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->Name(), "Front");
    EXPECT_EQ(all[1]->Name(), "Other");
    EXPECT_EQ(Physics2D::OverlapCircle({0, 5}, 1), nullptr);
}

// Compares the module's contacts with a plain check of every pair over 20 random layouts. Since
// everything moves each round, contacts have to end as well as begin correctly.
TEST_F(ContactsTest, TheBroadPhaseFindsExactlyTheOverlappingPairs) {
    constexpr int kCount = 60;
    LoadScene("Crowd", [](Scene& s) {
        for (int i = 0; i < kCount; ++i) {
            auto& o = s.CreateObject("C" + std::to_string(i));
            // Half of the objects have no body, so the layouts also contain overlapping pairs that
            // must not count as contacts.
            if (i % 2 == 0) o.AddComponent<Rigidbody2D>().bodyType = RigidbodyType2D::Kinematic;
            if (i % 3 == 0) {
                o.AddComponent<BoxCollider2D>().size = {0.8f, 0.4f};
            } else {
                o.AddComponent<CircleCollider2D>().radius = 0.3f;
            }
            o.GetComponent<Collider2D>()->isTrigger = true;
        }
    });
    // The fixed seed repeats the same layouts on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-4, 4), angle(0, 360);
    // The pointers stay valid because no object is destroyed or reloaded during the rounds.
    std::vector<Collider2D*> colliders;
    for (int i = 0; i < kCount; ++i)
        colliders.push_back(Obj("C" + std::to_string(i)).GetComponent<Collider2D>());
    for (int round = 0; round < 20; ++round) {
        for (Collider2D* c : colliders) {
            c->GetTransform().SetPosition({pos(rng), pos(rng), 0});
            c->GetTransform().SetRotation(angle(rng));
        }
        E().Frame();
        int touching = 0;
        for (int i = 0; i < kCount; ++i)
            for (int j = i + 1; j < kCount; ++j) {
                // The body rule from the pair table: with two odd indices neither side can move,
                // so no contact is expected even where the shapes overlap.
                const bool moves = i % 2 == 0 || j % 2 == 0;
                const bool expected = moves && shapes2d::Overlap(colliders[i]->WorldShape(),
                                                                 colliders[j]->WorldShape());
                ASSERT_EQ(colliders[i]->IsTouching(*colliders[j]), expected) << i << " " << j;
                touching += expected;
            }
        // The loop looks at each pair once. The total also catches contacts the loop cannot see,
        // such as a pair stored twice.
        EXPECT_EQ(E().GetModule<PhysicsModule>()->ContactCount(),
                  static_cast<std::size_t>(touching));
    }
}

}  // namespace
