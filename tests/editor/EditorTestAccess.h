#pragma once

#include "editor/NerioReverbAudioProcessorEditor.h"

/** What the window tests reach inside the editor: the frame driver. */
struct EditorTestAccess
{
    static void stopVerticalBlanks (NerioReverbAudioProcessorEditor& e) { e.vblank = juce::VBlankAttachment(); }
    /** No frame runs unless the test calls refreshFrame(): neither vertical blanks nor the watchdog. */
    static void stopFrames (NerioReverbAudioProcessorEditor& e)
    {
        stopVerticalBlanks (e);
        e.frameWatchdog.stopTimer();
    }
    static double lastFrameMs (const NerioReverbAudioProcessorEditor& e) { return e.lastFrameMs; }
};
