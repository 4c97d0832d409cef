/*
 * Tests saving and restoring the processor's state. They cover the exact blob a host receives,
 * round trips of both A/B comparison slots with the usingB and mixLock flags, older single-tree
 * blobs, and refusal of damaged blobs. The helpers save and load through getStateInformation and
 * setStateInformation, read and write the little-endian length word at offset 4, wrap hand-made
 * text, and read slot values out of the parsed XML. Most tests first call honourResetRequest so
 * the engine's pending-reset flag is clear, then check whether a load or switch raises it again.
 * One test saves on a second thread while the main thread keeps switching slots.
 */
#include "core/NerioReverbAudioProcessor.h"
#include "core/ParameterTrees.h"
#include "core/Parameters.h"
#include "support/ProcessorAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

using nerio::test::allPlainValues;
using nerio::test::plainValue;
using nerio::test::setPlainValue;

namespace
{
    // Returns exactly what a host would store, so tests can compare whole saves byte for byte.
    juce::MemoryBlock saveState (NerioReverbAudioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    void loadState (NerioReverbAudioProcessor& processor, const juce::MemoryBlock& blob)
    {
        // Feeds a blob back the way a host does, passing the byte count as an int.
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    }

    // Reads four bytes starting at offset, lowest first; bytes 04 01 00 00 give 260. The caller
    // must keep offset + 4 inside the blob.
    std::uint32_t readLittleEndian32 (const juce::MemoryBlock& blob, size_t offset)
    {
        const auto* bytes = static_cast<const std::uint8_t*> (blob.getData()) + offset;
        return std::uint32_t (bytes[0]) | std::uint32_t (bytes[1]) << 8 | std::uint32_t (bytes[2]) << 16
             | std::uint32_t (bytes[3]) << 24;
    }

    void writeLittleEndian32 (juce::MemoryBlock& blob, size_t offset, std::uint32_t value)
    {
        // Writes in place, lowest byte first: 260 becomes 04 01 00 00. The blob's size never
        // changes.
        auto* bytes = static_cast<std::uint8_t*> (blob.getData()) + offset;
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<std::uint8_t> (value >> (8 * i));
    }

    /** The wrapper a host stores: "VC2!", the text length, the text, a zero byte. */
    juce::MemoryBlock wrapText (const std::string& text)
    {
        juce::MemoryBlock blob;
        blob.append ("VC2!", 4);
        // Four zero bytes reserve the length word, which is filled in once the text is appended.
        // The trailing zero byte is not counted, so the length is always the blob size minus 9.
        blob.append ("\0\0\0\0", 4);
        blob.append (text.data(), text.size());
        blob.append ("\0", 1);
        writeLittleEndian32 (blob, 4, static_cast<std::uint32_t> (text.size()));
        return blob;
    }

    std::unique_ptr<juce::XmlElement> parseBlob (const juce::MemoryBlock& blob)
    {
        // Parses with the framework's own reader, which gives nullptr for a blob it does not
        // accept.
        return juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    }

    juce::MemoryBlock wrapXml (const juce::XmlElement& xml)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (xml, blob);
        return blob;
    }

    /** The value a saved slot (0 = A, 1 = B) holds for one parameter, as text. */
    juce::String slotValue (const juce::XmlElement& state, int slot, const juce::String& id)
    {
        // The slot is a child index: 0 is A, 1 is B. A missing slot or id gives an empty string,
        // which never equals a real stored value, so such a case counts as a mismatch.
        if (auto* parameters = state.getChildElement (slot))
            if (auto* param = parameters->getChildByAttribute ("id", id))
                return param->getStringAttribute ("value");
        return {};
    }

    void setSlotValue (juce::XmlElement& state, int slot, const juce::String& id, const juce::String& value)
    {
        // There are no null checks, so the state must already contain the slot and the id, as a
        // freshly saved blob does.
        state.getChildElement (slot)->getChildByAttribute ("id", id)->setAttribute ("value", value);
    }

    /** Live values (host order) in the form a slot or a saved state holds them:
        each as its parameter's own conversions give it back unchanged. */
    std::vector<float> storedForm (NerioReverbAudioProcessor& processor, std::vector<float> values)
    {
        // The values must follow getParameters order, as allPlainValues gives them, and every
        // parameter must be a RangedAudioParameter for the cast to work.
        const auto& parameters = processor.getParameters();
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = ParameterTrees::cleanValue (*dynamic_cast<juce::RangedAudioParameter*> (parameters[static_cast<int> (i)]), values[i]);
        return values;
    }

    /** Lets the audio thread honour a pending reset, so that a later request shows. */
    void honourResetRequest (NerioReverbAudioProcessor& processor)
    {
        // One silent 32-sample stereo block at 48 kHz is enough for processBlock to consume the
        // pending reset. ASSERT_FALSE here only returns from this helper; the calling test keeps
        // running with the failure recorded.
        processor.prepareToPlay (48000.0, 32);
        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        ASSERT_FALSE (processor.engine.isResetPending());
    }

    /** A processor with different values in A and B, B live and the mix lock on. */
    void setUpDistinctSlots (NerioReverbAudioProcessor& processor)
    {
        // These first values land in A. After the switch the same three parameters get different
        // values in B, so any swap of slots shows up in decay, size or mix.
        setPlainValue (processor, ParameterIds::decay, 3.5f);
        setPlainValue (processor, ParameterIds::size, 60.0f);
        setPlainValue (processor, ParameterIds::mix, 40.0f);
        processor.selectComparisonSlot (true);
        setPlainValue (processor, ParameterIds::decay, 7.0f);
        setPlainValue (processor, ParameterIds::size, 180.0f);
        setPlainValue (processor, ParameterIds::mix, 10.0f);
        // mixLock is set directly; it is saved as the root's mixLock attribute.
        processor.mixLock = true;
    }
}

TEST (ProcessorState, BlobLayout)
{
    NerioReverbAudioProcessor processor;
    const auto blob = saveState (processor);
    const auto* bytes = static_cast<const char*> (blob.getData());

    // More than 9 bytes means there is at least one byte of text between the 8-byte header and the
    // final zero.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    // The length word counts only the text, not the 8 header bytes or the trailing zero.
    EXPECT_EQ (readLittleEndian32 (blob, 4), blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], '\0');
    // The byte before the zero is the root's closing '>', so nothing follows the XML.
    EXPECT_EQ (bytes[blob.getSize() - 2], '>');

    const std::string text (bytes + 8, blob.getSize() - 9);
    EXPECT_EQ (text.find_first_of ("\r\n"), std::string::npos);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    // rfind from position 0 works as a starts-with check on the header.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);

    const auto xml = parseBlob (blob);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "NerioReverbState");
    // Order is checked as well as values: usingB comes first, then mixLock, and both are "0" on a
    // fresh processor.
    ASSERT_EQ (xml->getNumAttributes(), 2);
    EXPECT_EQ (xml->getAttributeName (0), "usingB");
    EXPECT_EQ (xml->getAttributeValue (0), "0");
    EXPECT_EQ (xml->getAttributeName (1), "mixLock");
    EXPECT_EQ (xml->getAttributeValue (1), "0");
    ASSERT_EQ (xml->getNumChildElements(), 2);

    std::set<juce::String> parameterIds;
    for (auto* parameter : processor.getParameters())
        parameterIds.insert (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());

    for (auto* slot : xml->getChildIterator())
    {
        EXPECT_EQ (slot->getTagName(), "PARAMETERS");
        std::set<juce::String> savedIds;
        for (auto* param : slot->getChildWithTagNameIterator ("PARAM"))
            savedIds.insert (param->getStringAttribute ("id"));
        // Ids are compared as sets, so their order within a slot does not matter, only that each
        // slot covers every parameter.
        EXPECT_EQ (slot->getNumChildElements(), 33);
        EXPECT_EQ (savedIds, parameterIds);
    }
}

TEST (ProcessorState, RoundTripRestoresBothSlotsAndFlags)
{
    NerioReverbAudioProcessor original;
    setUpDistinctSlots (original);
    auto blob = saveState (original);
    // Saves must be deterministic; two saves without changes must not differ.
    EXPECT_EQ (saveState (original), blob) << "two saves without changes differ";

    // A host may give a length that runs past the text; it is read as far as it goes.
    for (const std::uint32_t length : { readLittleEndian32 (blob, 4), 0x7fffffffu })
    {
        // The first pass keeps the true length. The second uses 0x7fffffff, which runs past the
        // text, and must restore the same state.
        writeLittleEndian32 (blob, 4, length);

        NerioReverbAudioProcessor restored;
        // Changing decay and clearing the reset first lets the load show both that values changed
        // and that it raised a new reset.
        setPlainValue (restored, ParameterIds::decay, 1.0f);
        honourResetRequest (restored);
        loadState (restored, blob);

        EXPECT_TRUE (restored.usingB);
        EXPECT_TRUE (restored.mixLock);
        EXPECT_TRUE (restored.engine.isResetPending());
        EXPECT_FLOAT_EQ (plainValue (restored, ParameterIds::decay), 7.0f);
        EXPECT_FLOAT_EQ (plainValue (restored, ParameterIds::size), 180.0f);
        EXPECT_FLOAT_EQ (plainValue (restored, ParameterIds::mix), 10.0f);

        // The lock is turned off first so that switching to A brings back A's mix of 40 rather
        // than keeping B's 10.
        restored.mixLock = false;
        restored.selectComparisonSlot (false);
        EXPECT_FLOAT_EQ (plainValue (restored, ParameterIds::decay), 3.5f);
        EXPECT_FLOAT_EQ (plainValue (restored, ParameterIds::size), 60.0f);
        EXPECT_FLOAT_EQ (plainValue (restored, ParameterIds::mix), 40.0f);
    }
}

TEST (ProcessorState, LegacyBlobFillsBothSlots)
{
    NerioReverbAudioProcessor source;
    setPlainValue (source, ParameterIds::decay, 5.0f);
    // A legacy blob is the bare parameter tree wrapped by copyXmlToBinary, with no
    // NerioReverbState root or flags.
    const auto legacy = wrapXml (*source.apvts.copyState().createXml());
    // Loaded values come back in stored form, so the expected values go through storedForm too.
    const auto legacyValues = storedForm (source, allPlainValues (source));

    NerioReverbAudioProcessor processor;
    setUpDistinctSlots (processor);
    honourResetRequest (processor);
    loadState (processor, legacy);

    // A legacy load makes A live and puts its values in both slots.
    EXPECT_FALSE (processor.usingB);
    EXPECT_TRUE (processor.mixLock) << "a legacy blob leaves the mix lock alone";
    EXPECT_TRUE (processor.engine.isResetPending());
    EXPECT_EQ (allPlainValues (processor), legacyValues);

    // Switching to B must show the same values, which proves B was overwritten as well.
    processor.selectComparisonSlot (true);
    EXPECT_EQ (allPlainValues (processor), legacyValues);
}

TEST (ProcessorState, UnusableBlobsChangeNothing)
{
    NerioReverbAudioProcessor reference;
    const auto valid = saveState (reference);
    const auto validText = std::string (static_cast<const char*> (valid.getData()) + 8, valid.getSize() - 9);
    const auto slotText = parseBlob (valid)->getChildElement (0)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    // Returns a copy of the valid blob with one 32-bit header word replaced.
    const auto withHeader = [&valid] (size_t offset, std::uint32_t value)
    {
        auto blob = valid;
        writeLittleEndian32 (blob, offset, value);
        return blob;
    };

    // The first cases break the wrapper: its size, first word or length. The rest wrap text that
    // fails as XML or has the wrong root or children.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "0 bytes", juce::MemoryBlock() },
        { "8 bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "9 bytes", juce::MemoryBlock (valid.getData(), 9) },
        { "wrong magic", withHeader (0, 0x21324357) },
        { "length 0", withHeader (4, 0) },
        { "negative length", withHeader (4, 0x80000000u) },
        { "not XML", wrapText ("this is not a reverb state") },
        { "cut-off XML", wrapText (validText.substr (0, validText.size() / 2)) },
        { "other root", wrapText ("<OtherState usingB=\"1\">" + slotText.toStdString() + slotText.toStdString() + "</OtherState>") },
        { "one child", wrapText ("<NerioReverbState usingB=\"1\" mixLock=\"0\">" + slotText.toStdString() + "</NerioReverbState>") },
        { "foreign child", wrapText ("<NerioReverbState usingB=\"1\" mixLock=\"0\">" + slotText.toStdString() + "<FOREIGN/></NerioReverbState>") },
    };

    NerioReverbAudioProcessor processor;
    setUpDistinctSlots (processor);
    honourResetRequest (processor);
    const auto before = saveState (processor);

    for (const auto& [name, blob] : cases)
    {
        // An empty block passes the valid blob's pointer with a size of 0, so the only thing being
        // refused is the zero size.
        processor.setStateInformation (blob.isEmpty() ? valid.getData() : blob.getData(), static_cast<int> (blob.getSize()));
        // Comparing whole saves checks both slots and both flags. No pending reset shows the
        // engine was not touched.
        EXPECT_EQ (saveState (processor), before) << name;
        EXPECT_FALSE (processor.engine.isResetPending()) << name;
    }
}

// A restored "nan" or "inf" leaves the parameter where it was instead of
// handing a non-finite value to the engine.
TEST (ProcessorState, NonFiniteValuesAreDropped)
{
    NerioReverbAudioProcessor source;
    // Non-finite text goes into A's decay and size and into B's width. The second pass loads A
    // alone as a legacy tree.
    auto comparison = parseBlob (saveState (source));
    setSlotValue (*comparison, 0, ParameterIds::decay, "nan");
    setSlotValue (*comparison, 0, ParameterIds::size, "inf");
    setSlotValue (*comparison, 1, ParameterIds::width, "-inf");

    auto legacy = std::make_unique<juce::XmlElement> (*comparison->getChildElement (0));

    for (const auto* xml : { comparison.get(), legacy.get() })
    {
        NerioReverbAudioProcessor processor;
        setPlainValue (processor, ParameterIds::decay, 3.3f);
        setPlainValue (processor, ParameterIds::size, 70.0f);
        setPlainValue (processor, ParameterIds::width, 150.0f);
        loadState (processor, wrapXml (*xml));
        // The load still goes ahead and requests a reset, even though some values are dropped.
        ASSERT_TRUE (processor.engine.isResetPending()) << xml->getTagName();

        // The earlier live values survive because the nan and inf entries are skipped.
        EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::decay), 3.3f) << xml->getTagName();
        EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::size), 70.0f) << xml->getTagName();

        // For the two-slot blob, B held -inf for width. For the legacy tree, B copies A. Either
        // way, every value in B must be finite.
        processor.selectComparisonSlot (true);
        for (const auto value : allPlainValues (processor))
            EXPECT_TRUE (std::isfinite (value)) << xml->getTagName();

        const auto saved = parseBlob (saveState (processor));
        // A new save must hold only finite values, so dropped values are never written back out.
        for (int slot = 0; slot < 2; ++slot)
            for (auto* param : saved->getChildElement (slot)->getChildIterator())
                EXPECT_TRUE (std::isfinite (param->getDoubleAttribute ("value"))) << param->getStringAttribute ("id");
    }
}

TEST (ProcessorState, SelectingTheLiveSlotDoesNothing)
{
    NerioReverbAudioProcessor processor;
    setPlainValue (processor, ParameterIds::decay, 4.0f);
    // After the copy both slots hold the same values, and A stays live.
    processor.copyLiveStateToOtherSlot();
    honourResetRequest (processor);
    const auto before = saveState (processor);

    processor.selectComparisonSlot (false);
    EXPECT_FALSE (processor.usingB);
    EXPECT_FALSE (processor.engine.isResetPending());
    // Selecting the slot that is already live must change no saved byte.
    EXPECT_EQ (saveState (processor), before);
}

TEST (ProcessorState, CopyThenSwitchGivesEqualStates)
{
    NerioReverbAudioProcessor processor;
    setPlainValue (processor, ParameterIds::decay, 12.0f);
    setPlainValue (processor, ParameterIds::space, 5.0f);
    setPlainValue (processor, ParameterIds::freeze, 1.0f);
    const auto live = allPlainValues (processor);
    honourResetRequest (processor);

    processor.copyLiveStateToOtherSlot();
    // Copying must neither change the live values nor request a reset; only a switch does.
    EXPECT_FALSE (processor.engine.isResetPending());
    EXPECT_EQ (allPlainValues (processor), live);

    processor.selectComparisonSlot (true);
    EXPECT_TRUE (processor.usingB);
    EXPECT_TRUE (processor.engine.isResetPending());
    // After passing through a slot, values come back in stored form rather than as the raw floats
    // that were set.
    EXPECT_EQ (allPlainValues (processor), storedForm (processor, live));
}

TEST (ProcessorState, MixLockKeepsMixAcrossSwitches)
{
    for (const bool locked : { true, false })
    {
        NerioReverbAudioProcessor processor;
        setPlainValue (processor, ParameterIds::mix, 10.0f);
        setPlainValue (processor, ParameterIds::decay, 9.0f);
        processor.copyLiveStateToOtherSlot();     // B: mix 10, decay 9
        setPlainValue (processor, ParameterIds::mix, 40.0f);
        setPlainValue (processor, ParameterIds::decay, 2.0f);

        // With the lock on, mix keeps the live 40 across the switch. With it off, mix takes B's
        // 10. Decay follows B, giving 9, in both cases.
        processor.mixLock = locked;
        processor.selectComparisonSlot (true);

        EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::mix), locked ? 40.0f : 10.0f) << locked;
        EXPECT_FLOAT_EQ (plainValue (processor, ParameterIds::decay), 9.0f) << locked;
    }
}

// A host saving on its own thread while the user switches A/B must always get
// A's values in slot A and B's in slot B. Copying the live values before taking
// the state lock lets a switch slip in between and write one slot twice.
TEST (ProcessorState, SaveDuringSwitchesKeepsBothSlots)
{
    NerioReverbAudioProcessor processor;
    setPlainValue (processor, ParameterIds::decay, 3.0f);
    processor.selectComparisonSlot (true);
    setPlainValue (processor, ParameterIds::decay, 7.0f);

    // The expected slot values come from a save with no switching going on. The ASSERT_NE makes
    // sure a swap of slots would be visible.
    const auto saved = parseBlob (saveState (processor));
    const auto expectedA = slotValue (*saved, 0, ParameterIds::decay);
    const auto expectedB = slotValue (*saved, 1, ParameterIds::decay);
    ASSERT_NE (expectedA, expectedB);

    std::atomic<bool> saving { true };
    std::atomic<int> mixedUp { 0 };

    std::thread host ([&]
    {
        // The host thread makes 300 saves and counts each one where either slot holds the other
        // slot's decay.
        for (int i = 0; i < 300; ++i)
        {
            const auto state = parseBlob (saveState (processor));
            if (slotValue (*state, 0, ParameterIds::decay) != expectedA
                || slotValue (*state, 1, ParameterIds::decay) != expectedB)
                ++mixedUp;
        }
        saving = false;
    });

    // The main thread flips between A and B as fast as it can until the host thread finishes.
    while (saving)
        processor.selectComparisonSlot (! processor.usingB);

    host.join();
    EXPECT_EQ (mixedUp.load(), 0);
}

// A host may leave a parameter at any normalised number: a switch at 0.47
// (off), a float between two of its real values. After an A/B switch and after
// a load, every parameter's normalised value must be the normalised form of
// the value the state holds, and the engine must read that value.
TEST (ProcessorState, SwitchesAndLoadsLeaveEveryValueAsTheStateHoldsIt)
{
    // These normalised values lie between a parameter's real steps, such as 0.47 for an on/off
    // switch.
    const std::vector<std::pair<juce::String, float>> hostValues {
        { ParameterIds::freeze, 0.47f }, { ParameterIds::bypass, 0.47f }, { ParameterIds::mix, 0.4321f },
        { ParameterIds::decay, 0.61803f }, { ParameterIds::highCut, 0.987654f }, { ParameterIds::modRate, 0.1234f },
        { ParameterIds::predelay, 0.5f }, { ParameterIds::space, 0.55f },
    };

    NerioReverbAudioProcessor processor;
    const auto setHostValues = [&]
    {
        for (const auto& [id, normalised] : hostValues)
            processor.apvts.getParameter (id)->setValueNotifyingHost (normalised);
    };

    const auto expectAsStateHoldsIt = [&processor] (const char* when)
    {
        const auto saved = parseBlob (saveState (processor));
        const int liveSlot = processor.usingB ? 1 : 0;

        for (auto* p : processor.getParameters())
        {
            const auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (p);
            const auto id = parameter.getParameterID();
            // The stored value is taken from the saved text of whichever slot is live.
            const auto stored = static_cast<float> (slotValue (*saved, liveSlot, id).getDoubleValue());

            // Equality is exact, with no float tolerance: the normalised value must be the exact
            // conversion of the stored one.
            EXPECT_EQ (parameter.getValue(), parameter.convertTo0to1 (stored)) << id << ", " << when;
            EXPECT_EQ (plainValue (processor, id), stored) << id << ", " << when;
        }
    };

    setHostValues();
    // This save holds the off-step host values, which the later load brings back.
    const auto saved = saveState (processor);
    processor.copyLiveStateToOtherSlot();
    processor.selectComparisonSlot (true);
    expectAsStateHoldsIt ("after switching to a copy");

    // The host values are applied again before each step, so every step starts from values that
    // are off their steps.
    setHostValues();
    processor.selectComparisonSlot (false);
    expectAsStateHoldsIt ("after switching back");

    setHostValues();
    loadState (processor, saved);
    expectAsStateHoldsIt ("after a load");

    NerioReverbAudioProcessor fresh;
    loadState (fresh, saved);
    // Loading into a fresh instance and saving again must give the identical bytes, so repeated
    // loads and saves cannot drift.
    EXPECT_EQ (saveState (fresh), saved) << "a load and a save in a fresh instance change the state";
}
