#pragma once

#include <atomic>

/** Levels the engine publishes after every block. Each field is written by the
    audio thread and read by the message thread without a lock; a reader may see
    fields of two different blocks. Levels are dBFS with a floor of -100. */
struct EngineMeters
{
    static constexpr float floorDb = -100.0f;

    std::atomic<float> inPeakDb { floorDb };
    std::atomic<float> inRmsDb { floorDb };
    std::atomic<float> outPeakDb { floorDb };
    std::atomic<float> outRmsDb { floorDb };
    std::atomic<float> wetRmsDb { floorDb };
    std::atomic<float> duckDb { 0.0f };       // 0..24
    std::atomic<float> freezeAmount { 0.0f }; // 0..1
};
