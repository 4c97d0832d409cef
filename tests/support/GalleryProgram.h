#pragma once

#include <juce_core/juce_core.h>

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
} // namespace nerio::test
