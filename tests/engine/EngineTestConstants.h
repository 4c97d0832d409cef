#pragma once

/** The sample rate every engine test runs at, and the circle constant its
    measurements use: one definition, as the tests compile in batches. */
namespace nerio::test
{
    inline constexpr double rate = 48000.0;
    inline constexpr double pi = 3.14159265358979323846;
} // namespace nerio::test
