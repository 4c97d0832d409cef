// The processor's saved state and the A/B comparison slots.
//
// Lock order: stateLock first, then the parameter tree's own lock (taken inside
// replaceState). Nothing here takes them the other way round.

#include "core/NerioReverbAudioProcessor.h"
#include "core/ParameterTrees.h"
#include "core/Parameters.h"
#include "core/PlainValue.h"
#include "core/StateBlobReader.h"

#include <array>

namespace
{
    const juce::Identifier stateType { "NerioReverbState" };
    const juce::Identifier usingBProperty { "usingB" };
    const juce::Identifier mixLockProperty { "mixLock" };

    /** The first two element children, as the value tree of the XML would have
        them (text between elements is no child). */
    std::array<const juce::XmlElement*, 2> firstTwoElements (const juce::XmlElement& xml)
    {
        std::array<const juce::XmlElement*, 2> found {};
        size_t count = 0;
        for (const auto* child : xml.getChildIterator())
            if (! child->isTextElement() && count < found.size())
                found[count++] = child;
        return found;
    }

    bool flag (const juce::XmlElement& xml, const juce::Identifier& name)
    {
        return static_cast<bool> (juce::var (xml.getStringAttribute (name)));
    }
}

void NerioReverbAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const ParameterTrees trees (apvts);
    juce::ValueTree live, waiting;
    bool savedUsingB = false, savedMixLock = false;

    {
        // The live values are read under the state lock too: a switch between
        // reading them and reading the slots would otherwise write the same
        // values into both slots and lose the waiting one.
        const juce::ScopedLock lock (stateLock);
        live = trees.fromLiveValues();
        savedUsingB = usingB;
        savedMixLock = mixLock;
        waiting = (savedUsingB ? slotA : slotB).createCopy();
    }

    juce::ValueTree state (stateType);
    state.setProperty (usingBProperty, savedUsingB, nullptr);
    state.setProperty (mixLockProperty, savedMixLock, nullptr);
    state.appendChild (savedUsingB ? waiting : live, nullptr);
    state.appendChild (savedUsingB ? live : waiting, nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void NerioReverbAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateBlobXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // Both slots are built in full before anything is replaced, so a blob that
    // turns out unusable changes nothing.
    const ParameterTrees trees (apvts);
    const auto parameterTreeType = apvts.state.getType().toString();

    if (xml->getTagName() == stateType.toString())
    {
        const auto [first, second] = firstTwoElements (*xml);
        if (second == nullptr || first->getTagName() != parameterTreeType || second->getTagName() != parameterTreeType)
            return;

        const auto restoredA = trees.fromSaved (*first);
        const auto restoredB = trees.fromSaved (*second);
        const bool restoredUsingB = flag (*xml, usingBProperty);
        const bool restoredMixLock = flag (*xml, mixLockProperty);

        const juce::ScopedLock lock (stateLock);
        slotA = restoredA;
        slotB = restoredB;
        usingB = restoredUsingB;
        mixLock = restoredMixLock;

        trees.makeLive (usingB ? slotB : slotA);
        engine.requestReset();
        tellHostControlsAfterLoad (usingB ? slotB : slotA);
    }
    else if (xml->getTagName() == parameterTreeType)
    {
        // A state from before the comparison slots existed: it fills both.
        const auto restored = trees.fromSaved (*xml);

        const juce::ScopedLock lock (stateLock);
        trees.makeLive (restored);
        slotA = restored;
        slotB = restored.createCopy();
        usingB = false;
        engine.requestReset();
        tellHostControlsAfterLoad (restored);
    }
}

void NerioReverbAudioProcessor::copyLiveStateToOtherSlot()
{
    const ParameterTrees trees (apvts);
    const juce::ScopedLock lock (stateLock);
    (usingB ? slotA : slotB) = trees.fromLiveValues();
}

void NerioReverbAudioProcessor::selectComparisonSlot (bool useB)
{
    const ParameterTrees trees (apvts);
    const juce::ScopedLock lock (stateLock);

    if (useB == usingB)
        return;

    const float savedMix = apvts.getRawParameterValue (ParameterIds::mix)->load();

    (usingB ? slotB : slotA) = trees.fromLiveValues();
    usingB = useB;
    trees.makeLive (useB ? slotB : slotA);

    if (mixLock)
        if (auto* mix = apvts.getParameter (ParameterIds::mix))
            setPlainValueNotifyingHost (*mix, savedMix);

    engine.requestReset();
}
