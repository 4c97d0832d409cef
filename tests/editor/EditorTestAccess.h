#pragma once

#include "editor/NerioReverbAudioProcessorEditor.h"

/** What the window tests reach inside the editor: the frame driver. */
struct EditorTestAccess
{
    static void stopVerticalBlanks (NerioReverbAudioProcessorEditor& e) { e.vblank = juce::VBlankAttachment(); }
    static double lastFrameMs (const NerioReverbAudioProcessorEditor& e) { return e.lastFrameMs; }
};
