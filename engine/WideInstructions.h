#pragma once

/** Whether the engine's lane kernels run with AVX2. The build never requires
    it: the choice is made at run time from what the processor reports, and
    the plain path gives the same samples. */
namespace nerio::dsp
{
    /** True when the processor has AVX2 and nothing has turned the wide path off. Any thread. */
    bool useWideInstructions() noexcept;

    /** Turns the wide path off (false) or back on where the processor has it,
        so the plain path can be tested on any machine. Any thread. */
    void allowWideInstructions (bool allowed) noexcept;
}
