/*
 * Checks the pure functions and records behind a slider's feel: the default record, the modifier
 * pair per host, and travel steps by index and by normalised position. It also covers grid steps
 * in linear and ratio modes, drag snapping with a detent, and turning wheel events into whole
 * steps. Each test builds its own spec or accumulator, so no state passes between tests. The two
 * helpers only assemble inputs.
 */
#include "kit/FeelSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace loom5::ui;

namespace
{
    // Sets only the four stepping fields; every other field keeps the default that DefaultRecord
    // pins down.
    FeelSpec gridSpec (int mode, double step, double fineStep, double anchor)
    {
        FeelSpec spec;
        spec.mode = mode;
        spec.step = step;
        spec.fineStep = fineStep;
        spec.anchor = anchor;
        return spec;
    }

    // Zero-initialised first, so any field not set here is zero, and no event built here is
    // inertial.
    juce::MouseWheelDetails wheel (float deltaX, float deltaY, bool smooth, bool reversed = false)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isSmooth = smooth;
        details.isReversed = reversed;
        details.isInertial = false;
        return details;
    }
} // namespace

// Other tests lean on these values; for example, gridSpec leaves snapInterval at 0.0, which means
// no drag snapping.
TEST (FeelSpec, DefaultRecord)
{
    const FeelSpec spec;
    EXPECT_EQ (spec.mode, 0);
    EXPECT_EQ (spec.step, 0.05);
    EXPECT_EQ (spec.fineStep, 0.01);
    EXPECT_EQ (spec.anchor, 0.0);
    EXPECT_EQ (spec.fineDragScale, 0.1);
    EXPECT_EQ (spec.snapInterval, 0.0);
    EXPECT_EQ (spec.snapTolerance, 0.15);
    EXPECT_EQ (spec.detentValue, 0.0);
    EXPECT_EQ (spec.detentTolerance, 0.0);
    EXPECT_TRUE (spec.doubleClickResets);
    EXPECT_EQ (spec.defaultValue, 0.0);
}

TEST (FeelSpec, HostModifiers)
{
    using juce::ModifierKeys;
    // The unary plus turns each enum flag into an int, so both sides are pairs of the same type
    // and compare directly. The two calls give different pairs, with the command flag first for
    // true and second for false.
    EXPECT_EQ (gestureModifiersFor (true), std::make_pair (+ModifierKeys::commandModifier, +ModifierKeys::altModifier));
    EXPECT_EQ (gestureModifiersFor (false), std::make_pair (+ModifierKeys::shiftModifier, +ModifierKeys::commandModifier));

    // A test program is no plug-in host: the standalone pair.
    EXPECT_EQ (hostGestureModifiers(), gestureModifiersFor (false));
}

// The tolerance case treats 2.0004 and 1.9995 as index 2 exactly, so a step moves a whole index to
// 3 or 1. A position between points only reaches the grid: 2.4 goes up to 3 and down to 2. An
// exact point such as -2.0 still moves a whole index, to -3.
TEST (FeelSpec, StepIndex)
{
    struct Case
    {
        double position;
        int direction;
        double expected;
    };
    const Case cases[] {
        { 2.0004, +1, 3.0 }, // on the grid within the tolerance
        { 2.0004, -1, 1.0 },
        { 2.4, +1, 3.0 }, // between points: only reaches the grid
        { 2.4, -1, 2.0 },
        { 2.6, -1, 2.0 },
        { -2.5, +1, -2.0 }, // off the grid, so the ceiling
        { -2.5, -1, -3.0 },
        { -2.0, -1, -3.0 },
        { 0.0, +1, 1.0 },
        { 1.9995, +1, 3.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (stepIndex (c.position, c.direction), c.expected) << c.position << " " << c.direction;
}

// The result is the next multiple of step in the given direction, clamped to 0..1. For example,
// 0.52 goes up to 0.55 and down to 0.5, and 0.98 would reach 1.0.
TEST (FeelSpec, NormalisedTravelSteps)
{
    struct Case
    {
        double position;
        int direction;
        double step;
        double expected;
    };
    const Case cases[] {
        { 0.5, +1, 0.05, 0.55 },
        { 0.52, +1, 0.05, 0.55 },
        { 0.52, -1, 0.05, 0.5 },
        { 0.98, +1, 0.05, 1.0 }, // clamped to the travel
        { 0.0, -1, 0.05, 0.0 },
        { 0.3, -1, 0.01, 0.29 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (stepNormalisedPosition (c.position, c.direction, c.step), c.expected, 1e-12) << c.position;

    const auto spec = gridSpec (0, 0.05, 0.01, 0.0);
    // feelStepSize only picks between the two fields: step for a coarse step and fineStep for a
    // fine one.
    EXPECT_EQ (feelStepSize (spec, false), 0.05);
    EXPECT_EQ (feelStepSize (spec, true), 0.01);
}

TEST (FeelSpec, GridSteps)
{
    struct Case
    {
        const char* what;
        FeelSpec spec;
        double value;
        int direction;
        bool fine;
        double start, end;
        double expected;
    };
    const Case cases[] {
        { "linear up", gridSpec (1, 0.5, 0.1, 0.25), 1.25, +1, false, 0, 10, 1.75 },
        { "linear off grid down", gridSpec (1, 0.5, 0.1, 0.25), 1.4, -1, false, 0, 10, 1.25 },
        { "linear fine", gridSpec (1, 0.5, 0.1, 0.25), 1.25, +1, true, 0, 10, 1.35 },
        { "linear clamped, range reversed", gridSpec (1, 0.5, 0.1, 0.0), 9.8, +1, false, 10, 0, 10.0 },
        { "linear step 0 only clamps", gridSpec (1, 0.0, 0.0, 0.0), 12.0, +1, false, 0, 10, 10.0 },
        { "linear negative step", gridSpec (1, -1.0, 0.1, 0.0), 3.0, +1, false, 0, 10, 3.0 },
        { "ratio up from 1", gridSpec (2, 1.1, 1.02, 1.0), 1.0, +1, false, 0.1, 10, 1.1 },
        { "ratio up again", gridSpec (2, 1.1, 1.02, 1.0), 1.1, +1, false, 0.1, 10, 1.21 },
        { "ratio down", gridSpec (2, 1.1, 1.02, 1.0), 1.0, -1, false, 0.1, 10, 1.0 / 1.1 },
        { "ratio fine", gridSpec (2, 1.1, 1.02, 1.0), 1.0, +1, true, 0.1, 10, 1.02 },
        { "ratio anchor 0 counts as 1", gridSpec (2, 2.0, 1.5, 0.0), 1.0, +1, false, 0, 10, 2.0 },
        { "ratio anchor 3", gridSpec (2, 2.0, 1.5, 3.0), 3.0, +1, false, 0, 10, 6.0 },
        { "ratio from 0 lands on the clamp", gridSpec (2, 2.0, 1.5, 1.0), 0.0, +1, false, 0, 10, 1.0 / 524288.0 },
        { "ratio step 1 only clamps", gridSpec (2, 1.0, 1.0, 1.0), 5.0, +1, false, 0, 4, 4.0 },
        { "ratio step below 1", gridSpec (2, 0.5, 0.5, 1.0), 2.0, +1, false, 0, 4, 2.0 },
        { "mode 0 is not stepped here", gridSpec (0, 0.05, 0.01, 0.0), 0.5, +1, false, 0, 1, 0.5 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (applyFeelStep (c.value, c.direction, c.spec, c.fine, c.start, c.end), c.expected, 1e-9) << c.what;
}

// The grid catches values within 0.15 of an integer, and the detent at 0 catches within 0.35. So
// 0.3 lands on 0 through the detent alone, 1.1 snaps to 1, and 1.2 is left as it is. At exactly
// the tolerance the detent still catches, as -0.35 shows.
TEST (FeelSpec, DragSnapping)
{
    FeelSpec spec;
    spec.snapInterval = 1.0;
    spec.snapTolerance = 0.15;
    spec.detentValue = 0.0;
    spec.detentTolerance = 0.35;

    struct Case
    {
        double value;
        double expected;
    };
    const Case cases[] { { 0.3, 0.0 }, { -0.35, 0.0 }, { 0.5, 0.5 }, { 1.1, 1.0 }, { 1.2, 1.2 }, { 2.5, 2.5 }, { -1.85, -2.0 } };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (snapDraggedValue (c.value, spec), c.expected) << c.value;

    // Snapping off switches the detent off too.
    spec.snapInterval = 0.0;
    // Even though 0.3 lies inside the detent's 0.35, nothing moves once the grid interval is 0.
    EXPECT_DOUBLE_EQ (snapDraggedValue (0.3, spec), 0.3);

    // A detent away from the grid wins over the grid.
    spec.snapInterval = 1.0;
    spec.detentValue = 0.9;
    spec.detentTolerance = 0.05;
    // 0.94 is within both the detent (0.04 away) and the grid (0.06 from 1.0), and the detent
    // wins. 0.96 is 0.06 from the detent, outside its 0.05, so the grid takes it to 1.0.
    EXPECT_DOUBLE_EQ (snapDraggedValue (0.94, spec), 0.9);
    EXPECT_DOUBLE_EQ (snapDraggedValue (0.96, spec), 1.0);
}

// Smooth deltas add up across events and give whole steps only as the total grows. Three things
// drop the carry: a change of sign, a gap of 501 ms, or any notched event. A gap of exactly 500
// ms, from 511 to 1011, keeps it. A notched event gives at least one step and is otherwise
// rounded: 1.0 and 0.65 each give 2, and 0.6 gives 1. A horizontal delta counts with its sign
// flipped, and in the mixed case it decides the count over the vertical one. isReversed flips the
// sign.
TEST (FeelSpec, WheelSteps)
{
    struct Event
    {
        float deltaX, deltaY;
        bool smooth;
        bool reversed;
        std::int64_t atMs;
        int expected;
    };
    struct Case
    {
        const char* what;
        std::vector<Event> events;
    };
    const Case cases[] {
        { "smooth carries the remainder", { { 0, 0.05f, true, false, 10, 0 }, { 0, 0.05f, true, false, 20, 1 }, { 0, 0.05f, true, false, 30, 1 }, { 0, 0.05f, true, false, 40, 1 } } },
        { "a reversal drops the carry", { { 0, 0.05f, true, false, 10, 0 }, { 0, -0.05f, true, false, 20, 0 }, { 0, -0.05f, true, false, 30, -1 } } },
        { "a pause drops the carry", { { 0, 0.05f, true, false, 10, 0 }, { 0, 0.05f, true, false, 511, 0 }, { 0, 0.05f, true, false, 1011, 1 } } },
        { "a large smooth movement", { { 0, 0.2f, true, false, 10, 3 } } },
        { "notched: at least one step", { { 0, 0.1f, false, false, 10, 1 }, { 0, -0.1f, false, false, 20, -1 } } },
        { "notched: rounded", { { 0, 1.0f, false, false, 10, 2 }, { 0, 0.65f, false, false, 20, 2 }, { 0, 0.6f, false, false, 30, 1 } } },
        { "notched drops a smooth carry", { { 0, 0.05f, true, false, 10, 0 }, { 0, 0.1f, false, false, 20, 1 }, { 0, 0.05f, true, false, 30, 0 } } },
        { "right is down", { { 0.2f, 0.1f, true, false, 10, -3 } } },
        { "left is up", { { -0.1f, 0.0f, false, false, 10, 1 } } },
        { "reversed", { { 0, 0.1f, false, true, 10, -1 }, { 0.1f, 0.0f, false, true, 20, 1 } } },
        { "no movement", { { 0, 0, true, false, 10, 0 }, { 0, 0, false, false, 20, 0 } } },
    };

    for (const auto& c : cases)
    {
        WheelStepAccumulator accumulator;

        for (const auto& e : c.events)
            EXPECT_EQ (accumulator.steps (wheel (e.deltaX, e.deltaY, e.smooth, e.reversed), e.atMs), e.expected) << c.what << " at " << e.atMs;
    }

    // An event without movement leaves the record as it was.
    WheelStepAccumulator accumulator;
    accumulator.steps (wheel (0, 0.05f, true), 100);
    accumulator.steps (wheel (0, 0, true), 900);
    // The zero-movement event at 900 ms did not overwrite the timestamp, so a later event still
    // measures its gap from 100 ms.
    EXPECT_EQ (accumulator.lastEventMs, 100);
    EXPECT_FLOAT_EQ (accumulator.remainder, 0.05f);
}
