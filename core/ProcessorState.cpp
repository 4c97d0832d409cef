// The processor's saved state and the A/B comparison slots.
//
// Lock order: stateLock first, then the parameter tree's own lock (taken inside
// copyState and replaceState). Nothing here takes them the other way round.

#include "core/NerioReverbAudioProcessor.h"
#include "core/Parameters.h"
#include "core/PlainValue.h"

#include <cmath>

namespace
{
    const juce::Identifier stateType { "NerioReverbState" };
    const juce::Identifier usingBProperty { "usingB" };
    const juce::Identifier mixLockProperty { "mixLock" };
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    /** A restored "nan" or "inf" would otherwise reach the parameter and the
        engine unchecked. Such a value is replaced by the parameter's current
        value, so restoring the tree leaves that parameter where it is. */
    void replaceNonFiniteValues (juce::ValueTree& parameterTree, juce::AudioProcessorValueTreeState& tree)
    {
        for (auto child : parameterTree)
        {
            if (! child.hasProperty (valueProperty))
                continue;

            const auto value = static_cast<double> (child.getProperty (valueProperty));
            if (std::isfinite (value))
                continue;

            if (auto* raw = tree.getRawParameterValue (child.getProperty (idProperty).toString()))
                child.setProperty (valueProperty, raw->load(), nullptr);
            else
                child.removeProperty (valueProperty, nullptr);
        }
    }
}

void NerioReverbAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree live, waiting;
    bool savedUsingB = false, savedMixLock = false;

    {
        // The live values are copied under the state lock too: a switch between
        // the copy and the read of the slots would otherwise write the same
        // values into both slots and lose the waiting one.
        const juce::ScopedLock lock (stateLock);
        live = apvts.copyState();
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
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto restored = juce::ValueTree::fromXml (*xml);

    const juce::ScopedLock lock (stateLock);
    const auto parameterTreeType = apvts.state.getType();

    if (restored.hasType (stateType))
    {
        if (restored.getNumChildren() < 2)
            return;

        auto restoredA = restored.getChild (0).createCopy();
        auto restoredB = restored.getChild (1).createCopy();

        if (! restoredA.hasType (parameterTreeType) || ! restoredB.hasType (parameterTreeType))
            return;

        replaceNonFiniteValues (restoredA, apvts);
        replaceNonFiniteValues (restoredB, apvts);

        slotA = restoredA;
        slotB = restoredB;
        usingB = static_cast<bool> (restored.getProperty (usingBProperty, false));
        mixLock = static_cast<bool> (restored.getProperty (mixLockProperty, false));

        apvts.replaceState ((usingB ? slotB : slotA).createCopy());
        engine.requestReset();
    }
    else if (restored.hasType (parameterTreeType))
    {
        // A state from before the comparison slots existed: it fills both.
        auto legacy = restored.createCopy();
        replaceNonFiniteValues (legacy, apvts);

        apvts.replaceState (legacy);
        slotA = apvts.copyState();
        slotB = slotA.createCopy();
        usingB = false;
        engine.requestReset();
    }
}

void NerioReverbAudioProcessor::copyLiveStateToOtherSlot()
{
    const juce::ScopedLock lock (stateLock);
    (usingB ? slotA : slotB) = apvts.copyState();
}

void NerioReverbAudioProcessor::selectComparisonSlot (bool useB)
{
    const juce::ScopedLock lock (stateLock);

    if (useB == usingB)
        return;

    const float savedMix = apvts.getRawParameterValue (ParameterIds::mix)->load();

    (usingB ? slotB : slotA) = apvts.copyState();
    usingB = useB;
    apvts.replaceState ((useB ? slotB : slotA).createCopy());

    if (mixLock)
        if (auto* mix = apvts.getParameter (ParameterIds::mix))
            setPlainValueNotifyingHost (*mix, savedMix);

    engine.requestReset();
}
