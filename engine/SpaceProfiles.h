#pragma once

#include <cstdint>

/** The per-space constants of the eight-line tank and the early reflections. */
struct SpaceProfile
{
    float lineMs[8];        // line delays in milliseconds at size 1
    float allpassMs[8];     // line allpass delays in milliseconds
    std::int32_t lfoKind;   // 0 = smoothed random modulator, otherwise sine
    float lfoRate;          // hertz
    float depthSamples;     // modulation depth in samples at 48000 Hz
    float reflectionSpread; // early reflections: milliseconds from the first to the last tap
    float reflectionStart;  // early reflections: milliseconds before the first tap
    float reflectionShape;  // early reflections: how fast later taps fall off
    std::uint32_t seed;
};

static_assert (sizeof (SpaceProfile) == 92, "a profile row is 23 packed 32-bit values");

constexpr int kNumSpaces = 8;

/** The space choice, in the order of the parameter's list. */
enum class Space : std::int32_t { hall, chamber, plate, room, ambience, cathedral, nonlin, nerio };

/** Plate and Nonlin have tanks of their own; every other space runs in the eight-line tank. */
constexpr bool usesEightLineTank (Space s) noexcept { return s != Space::plate && s != Space::nonlin; }

/** Indexed by the space choice: Hall, Chamber, Plate, Room, Ambience, Cathedral,
    Nonlin, Nerio. The eight-line tank never loads Plate and Nonlin (they have
    tanks of their own); their reflection columns serve the early reflections. */
inline constexpr SpaceProfile kSpaceProfiles[kNumSpaces] {
    // Hall
    { { 83.0f, 101.0f, 127.0f, 149.0f, 173.0f, 199.0f, 227.0f, 251.0f },
      { 13.1f, 16.7f, 19.3f, 22.9f, 25.7f, 28.1f, 30.1f, 31.9f },
      0, 0.5f, 7.0f, 80.0f, 12.0f, 1.4f, 0xA11CE501u },
    // Chamber
    { { 43.0f, 53.0f, 67.0f, 79.0f, 94.0f, 109.0f, 127.0f, 141.0f },
      { 9.2f, 11.3f, 13.7f, 15.1f, 17.3f, 19.1f, 20.9f, 21.7f },
      1, 0.8f, 5.0f, 50.0f, 8.0f, 1.2f, 0xA11CE502u },
    // Plate
    { { 37.0f, 45.0f, 57.0f, 67.0f, 79.0f, 91.0f, 103.0f, 113.0f },
      { 7.9f, 9.7f, 11.3f, 12.7f, 14.3f, 15.7f, 17.3f, 18.1f },
      1, 1.0f, 6.0f, 25.0f, 3.0f, 1.0f, 0xA11CE503u },
    // Room
    { { 23.0f, 31.0f, 41.0f, 53.0f, 61.0f, 73.0f, 83.0f, 97.0f },
      { 6.1f, 7.3f, 8.9f, 10.1f, 11.3f, 12.7f, 13.9f, 14.9f },
      0, 0.7f, 4.0f, 40.0f, 5.0f, 1.1f, 0xA11CE504u },
    // Ambience
    { { 11.0f, 15.0f, 19.0f, 24.0f, 29.0f, 34.0f, 40.0f, 47.0f },
      { 3.1f, 4.3f, 5.3f, 6.1f, 7.1f, 7.9f, 8.9f, 9.7f },
      1, 1.2f, 3.0f, 35.0f, 2.0f, 0.9f, 0xA11CE505u },
    // Cathedral
    { { 127.0f, 157.0f, 191.0f, 229.0f, 263.0f, 293.0f, 331.0f, 373.0f },
      { 17.3f, 21.1f, 25.7f, 29.3f, 33.1f, 36.7f, 39.1f, 41.3f },
      0, 0.3f, 8.0f, 120.0f, 25.0f, 1.6f, 0xA11CE506u },
    // Nonlin
    { { 29.0f, 37.0f, 47.0f, 59.0f, 71.0f, 83.0f, 89.0f, 101.0f },
      { 6.7f, 8.3f, 9.7f, 11.3f, 12.9f, 14.3f, 15.7f, 16.3f },
      0, 0.7f, 4.0f, 45.0f, 4.0f, 1.1f, 0xA11CE507u },
    // Nerio
    { { 89.0f, 109.0f, 131.0f, 157.0f, 181.0f, 205.0f, 233.0f, 263.0f },
      { 13.7f, 17.1f, 20.3f, 23.9f, 26.9f, 29.3f, 31.7f, 33.7f },
      0, 0.45f, 7.5f, 90.0f, 14.0f, 1.4f, 0xA11CE508u },
};
