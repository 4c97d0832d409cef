#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace nerio::test
{
    /** What a gallery program printed and its exit code. */
    struct GalleryRun
    {
        juce::String output;
        juce::uint32 exitCode = 0xffffffff;
    };

    /** Runs a gallery program that writes its pictures into folder and waits
        for it (at most two minutes). */
    inline GalleryRun runGalleryProgram (const juce::String& program, const juce::File& folder)
    {
        GalleryRun run;
        juce::ChildProcess gallery;
        if (! gallery.start (juce::StringArray { program, folder.getFullPathName() }, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            run.output = "could not start " + program;
            return run;
        }

        run.output = gallery.readAllProcessOutput();
        gallery.waitForProcessToFinish (120000);
        run.exitCode = gallery.getExitCode();
        return run;
    }

    /** How much light a picture shows around (x, y): the largest alpha
        times brightness (0..1) of the 3 x 3 pixels there. A white line of
        the focus ring shows about 0.6, empty space 0. */
    inline float inkAround (const juce::Image& image, int x, int y)
    {
        auto ink = 0.0f;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto c = image.getPixelAt (x + dx, y + dy);
                ink = juce::jmax (ink, c.getFloatAlpha() * c.getBrightness());
            }
        return ink;
    }
} // namespace nerio::test
