#pragma once

#include <cstdint>

/** Per-block settings of one eight-line tank slot, built by the engine. */
struct TankParameters
{
    float bandDecay[6] { 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f }; // seconds per band
    float sizeScale = 1.0f;   // 0.5..2
    float diffusion = 0.75f;  // 0..1
    float rateScale = 1.0f;
    float depthScale = 1.0f;
    float freeze = 0.0f;      // 0..1, the engine's freeze state
    float bloom = 0.5f;       // 0..1
    float eraAmount = 0.0f;   // 0, 0.5, 1
    bool regenOn = false;
    float regenSend = 0.25f;  // 0..1
    float regenDecay = 0.4f;  // 0..1
    float regenTone = 0.0f;   // -1..1
    std::int32_t regenInterval = 0; // 0..4
};

/** Per-block settings of the plate: the same values as the tank's. */
struct PlateParameters
{
    float bandDecay[6] { 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f };
    float diffusion = 0.75f;
    float rateScale = 1.0f;
    float depthScale = 1.0f;
    float freeze = 0.0f;
};
