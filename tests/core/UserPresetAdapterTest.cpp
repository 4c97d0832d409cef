/*
 * Checks the preset adapter the processor hands out: its product fields, that only bypass is
 * excluded, that no load or save hooks are set, and that the mix lock is read on each call. It
 * then captures a preset through a menu built on the adapter and compares it parameter by
 * parameter with the processor.
 */
#include "core/NerioReverbAudioProcessor.h"
#include "presets/UserPresetMenu.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

TEST (UserPresetAdapter, DescribesTheProductAndExcludesOnlyBypass)
{
    NerioReverbAudioProcessor processor;
    auto adapter = processor.makeUserPresetAdapter();

    EXPECT_EQ (&adapter.processor, &processor);
    EXPECT_EQ (adapter.productCode, "Nrv1");
    EXPECT_EQ (adapter.productName, "Nerio Reverb");
    EXPECT_EQ (adapter.excludedParameterIds, std::vector<std::string> { "bypass" });
    EXPECT_TRUE (adapter.folderOverrides.empty());
    // Each hook must test false here, so this one check proves that none of the four is set.
    EXPECT_FALSE (adapter.beforeLoad || adapter.afterLoad || adapter.writeExtras || adapter.readExtras);
    ASSERT_TRUE (adapter.skipParameterOnLoad);

    // The lock is read when asked, not when the adapter was made.
    for (const char* id : { "mix", "decay", "bypass", "Mix", "mix " })
        EXPECT_FALSE (adapter.skipParameterOnLoad (id)) << id;

    // After this only the exact id "mix" is skipped: the case-changed, space-padded and empty ids
    // below still load.
    processor.mixLock = true;
    EXPECT_TRUE (adapter.skipParameterOnLoad ("mix"));

    for (const char* id : { "decay", "bypass", "Mix", "mix ", "" })
        EXPECT_FALSE (adapter.skipParameterOnLoad (id)) << id;

    // Presets store every parameter but bypass, mix included whatever the lock.
    juce::Component editor;
    tessan::presets::UserPresetMenu menu (std::move (adapter), editor);
    const auto preset = menu.capturePreset ("Now");
    // One fewer because bypass is left out; the index-by-index comparison below then only passes
    // when bypass is the processor's last parameter.
    ASSERT_EQ (preset.parameters.size(), processor.getParameters().size() - 1);

    for (std::size_t i = 0; i < preset.parameters.size(); ++i)
    {
        auto* p = static_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[(int) i]);
        EXPECT_EQ (preset.parameters[i].id, p->paramID.toStdString());
        EXPECT_EQ (preset.parameters[i].value, p->getValue());
    }

    EXPECT_EQ (preset.product, "Nrv1");
    EXPECT_TRUE (preset.extras.empty());
}
