#pragma once

#include <array>
#include <cstdint>

/** One factory program: the real (plain) values of the 29 parameters a program
    sets from its row. `predelaySync` and `freeze` are always switched off by a
    program; `outTrim` and `bypass` are never touched, so they have no field. */
struct FactoryProgram
{
    const char* category;
    const char* name;
    std::int32_t space;
    float decay;
    float size;
    float predelay;
    float bloom;
    float diffusion;
    float modRate;
    float modDepth;
    float earlyLate;
    std::int32_t era;
    float decayBand[6];
    float lowCut;
    float highCut;
    float loTone;
    float hiTone;
    float duckAmount;
    float duckAttack;
    float duckRelease;
    float nerioBloom;
    std::int32_t nerioInterval;
    float nerioDecay;
    float nerioTone;
    float width;
    float mix;
};

/** The 43 factory programs; row r is host program r + 1 (program 0 is "Default"). */
extern const std::array<FactoryProgram, 43> factoryPrograms;
