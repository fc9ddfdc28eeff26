// Curve evaluation: straight and Hermite segments, stepped keys, wrap modes, key edits.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Gradient.h"

using namespace engine;

namespace {

// Checks curves and gradients by sampling them at chosen times and comparing with values worked
// out by hand. CurveCase rows feed one parameterised test, which suits checks of a single sample;
// tests that edit keys or inspect tangents stand on their own below. The curves are plain values
// built in place, so no engine is started and no test depends on another.
struct CurveCase {
    const char* what;
    AnimationCurve curve;
    float time;
    float expected;
};

class CurveCases : public testing::TestWithParam<CurveCase> {};

TEST_P(CurveCases, EvaluatesTo) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-4f) << c.what << " at " << c.time;
}

// Takes the curve by value, so the wrap modes are set on a copy and a table row can build its
// curve in one expression.
AnimationCurve Looped(AnimationCurve c, CurveWrap pre, CurveWrap post) {
    c.preWrapMode = pre;
    c.postWrapMode = post;
    return c;
}

// A Hermite segment from (0, 0) to (1, 1) with slope 2 leaving and 0 arriving:
// h10 * 2 + h01 at s = 0.5 is 0.125 * 2 + 0.5.
const AnimationCurve kHermite({Keyframe{0, 0, 0, 2}, Keyframe{1, 1, 0, 0}});

// Expected values follow from the keys. Ease in-out at 0.1 is 3 * 0.01 - 2 * 0.001 = 0.028. Loop
// moves the time by whole lengths, so -0.25 reads 0.75, while ping-pong mirrors the odd passes, so
// 1.25 reads 2 - 1.25 = 0.75. A stepped key holds up to the next key's time and gives way exactly
// at it, hence the pair at 0.49 and 0.5.
INSTANTIATE_TEST_SUITE_P(
    Curves, CurveCases,
    testing::Values(
        CurveCase{"linear middle", AnimationCurve::Linear(0, 0, 2, 10), 0.5f, 2.5f},
        CurveCase{"linear before start clamps", AnimationCurve::Linear(1, 3, 2, 5), 0, 3},
        CurveCase{"linear after end clamps", AnimationCurve::Linear(1, 3, 2, 5), 9, 5},
        CurveCase{"linear through points", AnimationCurve::Linear({{0, 0}, {1, 10}, {3, 0}}), 2, 5},
        CurveCase{"ease in-out is symmetric", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        CurveCase{"ease in-out starts slowly", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.1f, 0.028f},
        CurveCase{"hermite uses tangents", kHermite, 0.5f, 0.75f},
        CurveCase{"constant", AnimationCurve::Constant(0, 4, 7), 2, 7},
        CurveCase{"steps hold until the next key",
                  AnimationCurve::Steps({{0, 1}, {0.5f, 0}, {1, 1}}), 0.49f, 1},
        CurveCase{"steps change at the key", AnimationCurve::Steps({{0, 1}, {0.5f, 0}, {1, 1}}),
                  0.5f, 0},
        CurveCase{"stepped out tangent alone",
                  AnimationCurve({Keyframe{0, 2, 0, Keyframe::kStepped}, Keyframe{1, 8, 0, 0}}),
                  0.99f, 2},
        CurveCase{"loop after end",
                  Looped(AnimationCurve::Linear(0, 0, 1, 1), CurveWrap::Clamp, CurveWrap::Loop),
                  2.25f, 0.25f},
        CurveCase{"loop before start",
                  Looped(AnimationCurve::Linear(0, 0, 1, 1), CurveWrap::Loop, CurveWrap::Clamp),
                  -0.25f, 0.75f},
        CurveCase{"ping-pong going back",
                  Looped(AnimationCurve::Linear(0, 0, 1, 1), CurveWrap::Clamp, CurveWrap::PingPong),
                  1.25f, 0.75f},
        CurveCase{"ping-pong second pass forward",
                  Looped(AnimationCurve::Linear(0, 0, 1, 1), CurveWrap::Clamp, CurveWrap::PingPong),
                  2.25f, 0.25f},
        CurveCase{"single key is constant", AnimationCurve({Keyframe{3, 4, 0, 0}}), -10, 4},
        CurveCase{"empty curve is zero", AnimationCurve(), 1, 0}));

// An inner key's slope is that of the line between its two neighbours: (0 - 0) / (2 - 0) = 0 for
// the peak, (5 - 0) / (3 - 0) = 5/3 for the ramp.
TEST(AnimationCurve, SmoothCurvePassesThroughItsPointsWithNeighbourSlopes) {
    const AnimationCurve peak = AnimationCurve::Smooth({{0, 0}, {1, 1}, {2, 0}});
    EXPECT_FLOAT_EQ(peak.Evaluate(1), 1);
    EXPECT_FLOAT_EQ(peak.Keys()[1].outTangent, 0);  // a peak is flat
    EXPECT_FLOAT_EQ(peak.Evaluate(0.5f), peak.Evaluate(1.5f));
    const AnimationCurve ramp = AnimationCurve::Smooth({{0, 0}, {1, 1}, {3, 5}});
    EXPECT_FLOAT_EQ(ramp.Keys()[1].inTangent, 5.0f / 3);
    EXPECT_FLOAT_EQ(ramp.Evaluate(3), 5);
    EXPECT_FLOAT_EQ(ramp.Keys()[2].inTangent, 0);  // the ends are flat
}

TEST(AnimationCurve, KeysStayInTimeOrderAndReplaceAtTheSameTime) {
    AnimationCurve c;
    c.AddKey(2, 20);
    c.AddKey(0, 0);
    // AddKey returns the index where the key landed, not the order of insertion: time 1 falls
    // between 0 and 2, so it gets index 1.
    EXPECT_EQ(c.AddKey(1, 10), 1);
    EXPECT_EQ(c.AddKey(1, 11), 1);  // replaces
    ASSERT_EQ(c.Length(), 3);
    EXPECT_FLOAT_EQ(c.Keys()[1].value, 11);
    c.RemoveKey(1);
    c.RemoveKey(7);  // ignored
    EXPECT_EQ(c.Length(), 2);
    EXPECT_FLOAT_EQ(c.EndTime(), 2);
    // Non-finite times read the ends instead of poisoning the result.
    EXPECT_FLOAT_EQ(c.Evaluate(INFINITY), 20);
    EXPECT_FLOAT_EQ(c.Evaluate(-INFINITY), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(NAN), 0);
}

// Time 0.25 is halfway from red to green and 0.75 halfway from alpha 1 to alpha 0. A gradient
// without keys is white, unlike an empty curve, which gives zero.
TEST(Gradient, BlendsBetweenKeysAndHoldsTheEnds) {
    const Gradient g({{0, Color(1, 0, 0, 1)}, {0.5f, Color(0, 1, 0, 1)}, {1, Color(0, 0, 1, 0)}});
    const Color mid = g.Evaluate(0.25f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.g, 0.5f);
    EXPECT_FLOAT_EQ(g.Evaluate(0.75f).a, 0.5f);
    EXPECT_EQ(g.Evaluate(-1), Color(1, 0, 0, 1));
    EXPECT_EQ(g.Evaluate(2), Color(0, 0, 1, 0));
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::White());
}

}  // namespace
