// Prints the golden render table the engine's golden test compares against,
// and with a folder argument also writes each render there as raw 32-bit
// floats (interleaved), for measuring a deliberate change sample by sample.
//
//     golden_record [folder]

#include "support/GoldenRender.h"

#include <cinttypes>
#include <cstdio>
#include <string>

int main (int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : "";

    for (const auto& c : nerio::test::goldenCases())
    {
        const auto samples = nerio::test::renderGolden (c);
        std::printf ("        { \"%s\", 0x%016" PRIx64 "ull },\n", c.name().c_str(), nerio::test::goldenHash (samples));

        if (! folder.empty())
            if (auto* f = std::fopen ((folder + "/" + c.name() + ".f32").c_str(), "wb"))
            {
                std::fwrite (samples.data(), sizeof (float), samples.size(), f);
                std::fclose (f);
            }
    }

    return 0;
}
