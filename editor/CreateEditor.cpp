#include "editor/NerioReverbAudioProcessorEditor.h"

// The processor's factory for its window lives with the editor, so the
// processor's own sources never include a GUI header.
juce::AudioProcessorEditor* NerioReverbAudioProcessor::createEditor()
{
    return new NerioReverbAudioProcessorEditor (*this);
}
