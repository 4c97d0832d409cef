// How the processor tells a VST3 host's controls of a program the host chose,
// through the component handler the framework's wrapper hands over.

#include "core/HostControls.h"
#include "core/NerioReverbAudioProcessor.h"
#include "core/Parameters.h"
#include "support/ProcessorAccess.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
    using namespace Steinberg;

    /** A host's component handler: records each call with its thread. */
    class RecordingHandler final : public Vst::IComponentHandler
    {
    public:
        struct Call
        {
            char kind; // 'b'egin, 'p'erform, 'e'nd, 'r'estart
            Vst::ParamID id;
            double value;
            std::thread::id thread;
        };

        tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return note ('b', id, 0); }
        tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
        {
            const auto result = note ('p', id, value);
            if (const auto then = std::exchange (afterFirstEdit, nullptr))
                then();
            return result;
        }
        tresult PLUGIN_API endEdit (Vst::ParamID id) override { return note ('e', id, 0); }
        tresult PLUGIN_API restartComponent (int32 flags) override { return note ('r', static_cast<Vst::ParamID> (flags), 0); }

        tresult PLUGIN_API queryInterface (const TUID, void** obj) override
        {
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return static_cast<uint32> (++references); }
        uint32 PLUGIN_API release() override { return static_cast<uint32> (--references); }

        std::vector<Call> take()
        {
            const std::scoped_lock lock (mutex);
            return std::exchange (calls, {});
        }

        int references = 0;

        /** Runs once, on the calling thread, after the next performEdit. */
        std::function<void()> afterFirstEdit;

    private:
        tresult note (char kind, Vst::ParamID id, double value)
        {
            const std::scoped_lock lock (mutex);
            calls.push_back ({ kind, id, value, std::this_thread::get_id() });
            return kResultOk;
        }

        std::mutex mutex;
        std::vector<Call> calls;
    };

    /** Each parameter's host id, by the framework's wrapper's reckoning. */
    std::map<Vst::ParamID, juce::AudioProcessorParameter*> parametersByHostId (NerioReverbAudioProcessor& processor)
    {
        std::map<Vst::ParamID, juce::AudioProcessorParameter*> byId;
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                byId[HostControls::vst3IdFor (withId->getParameterID())] = parameter;
        return byId;
    }

    void processOneBlock (NerioReverbAudioProcessor& processor)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    void onHostThread (const std::function<void()>& call)
    {
        std::thread host (call);
        host.join();
    }
} // namespace

// The host chooses a program on its own thread: before its call returns, its
// controls are told every value the program set, each as an edit of its own
// (beginEdit, performEdit, endEdit) on that thread, with the value the
// parameter holds. Nothing else reaches the handler; without a handler (the
// standalone application) nothing is told.
TEST (HostControls, AProgramTheHostChoosesIsToldOnItsThreadAsEdits)
{
    NerioReverbAudioProcessor processor;
    RecordingHandler handler;
    processor.setIComponentHandler (&handler);
    const auto byId = parametersByHostId (processor);

    std::thread::id hostThread;
    onHostThread ([&]
                  {
        hostThread = std::this_thread::get_id();
        processor.setCurrentProgram (34); }); // "Wide Hall Send"

    const auto calls = handler.take();
    ASSERT_EQ (calls.size(), 3u * 31u) << "31 parameters, three calls each";

    for (size_t i = 0; i < calls.size(); i += 3)
    {
        const auto id = calls[i].id;
        ASSERT_EQ (byId.count (id), 1u) << "no parameter has the host id " << id;
        auto* parameter = byId.at (id);
        EXPECT_EQ (calls[i].kind, 'b');
        EXPECT_EQ (calls[i + 1].kind, 'p');
        EXPECT_EQ (calls[i + 2].kind, 'e');
        EXPECT_EQ (calls[i + 1].id, id);
        EXPECT_EQ (calls[i + 2].id, id);
        EXPECT_EQ (calls[i + 1].value, parameter->getValue()) << parameter->getName (64);
        for (size_t k = i; k < i + 3; ++k)
            EXPECT_EQ (calls[k].thread, hostThread);
    }

    const auto told = [&] (const juce::String& parameterId)
    {
        for (const auto& call : calls)
            if (call.kind == 'p' && call.id == HostControls::vst3IdFor (parameterId))
                return true;
        return false;
    };
    EXPECT_TRUE (told (ParameterIds::width));
    EXPECT_TRUE (told (ParameterIds::freeze));
    EXPECT_FALSE (told (ParameterIds::outTrim)) << "a program never sets the output trim";
    EXPECT_FALSE (told (ParameterIds::bypass));

    processor.setIComponentHandler (nullptr);
    EXPECT_EQ (handler.references, 0) << "the handler is held while set, and only then";
    onHostThread ([&]
                  { processor.setCurrentProgram (5); });
    EXPECT_TRUE (handler.take().empty());
}

// On the framework's message thread (the host's, once our editor attached its
// run loop) the wrapper tells the host of each value itself, inside a change
// gesture; the editor's own preset box goes through the wrapper and announces
// the program. Neither calls the handler directly.
TEST (HostControls, OnTheMessageThreadTheWrapperTellsTheHost)
{
    struct Gestures final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            EXPECT_TRUE (open.count (index) == 1 || ! expectGestures) << "value of parameter " << index << " outside a gesture";
            ++values;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            programChanges += details.programChanged ? 1 : 0;
        }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { open.insert (index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { open.erase (index); }

        std::set<int> open;
        bool expectGestures = true;
        int values = 0, programChanges = 0;
    };

    NerioReverbAudioProcessor processor;
    RecordingHandler handler;
    processor.setIComponentHandler (&handler);
    Gestures wrapper;
    processor.addListener (&wrapper);

    processor.setCurrentProgram (38);
    EXPECT_EQ (wrapper.values, 31);
    EXPECT_TRUE (wrapper.open.empty());
    EXPECT_EQ (wrapper.programChanges, 0) << "the host chose the program: nothing to announce";

    wrapper.expectGestures = false;
    processor.chooseProgramInEditor (20);
    EXPECT_EQ (wrapper.programChanges, 1);

    EXPECT_TRUE (handler.take().empty());
    processor.removeListener (&wrapper);
    processor.setIComponentHandler (nullptr);
}

// A host may keep the values it was told for its next block and send them to
// the processor then (Ardour does). A state load after the program and before
// that block tells the host's controls the loaded values of what the program
// set, on the loading thread, so that they follow. They are the loaded values
// also when a block of the host's, already under way on its audio thread, hands
// the processor the program's values while the load tells them: the host then
// sends the loaded values with its next block and the load holds. After a block
// a load tells nothing.
TEST (HostControls, ALoadBeforeTheNextBlockTellsTheLoadedValues)
{
    for (const bool blockBesideTheLoad : { false, true })
    {
        SCOPED_TRACE (blockBesideTheLoad ? "a block beside the load" : "the load alone");

        NerioReverbAudioProcessor processor;
        processor.prepareToPlay (48000.0, 64);
        nerio::test::setPlainValue (processor, ParameterIds::decay, 9.0f);
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);

        RecordingHandler handler;
        processor.setIComponentHandler (&handler);
        const auto byId = parametersByHostId (processor);
        const auto values = [&]
        {
            std::map<Vst::ParamID, float> byIdValues;
            for (const auto& [id, parameter] : byId)
                byIdValues[id] = parameter->getValue();
            return byIdValues;
        };
        const auto loaded = values();
        const auto load = [&]
        { processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize())); };

        onHostThread ([&]
                      { processor.setCurrentProgram (38); }); // "Gate Slam", decay 0.18 s
        const auto program = values();
        handler.take();

        if (blockBesideTheLoad)
            handler.afterFirstEdit = [&]
            {
                for (const auto& [id, value] : program)
                    byId.at (id)->setValueNotifyingHost (value);
            };

        std::thread::id loadingThread;
        onHostThread ([&]
                      {
            loadingThread = std::this_thread::get_id();
            load(); });

        const auto calls = handler.take();
        EXPECT_EQ (calls.size(), 3u * 31u);
        bool decayTold = false;
        for (const auto& call : calls)
        {
            EXPECT_EQ (call.thread, loadingThread);
            if (call.kind == 'p')
            {
                EXPECT_EQ (call.value, loaded.at (call.id)) << byId.at (call.id)->getName (64);
                decayTold = decayTold || call.id == HostControls::vst3IdFor (ParameterIds::decay);
            }
        }
        EXPECT_TRUE (decayTold);

        // The host's next block hands the processor what it was told last.
        for (const auto& call : calls)
            if (call.kind == 'p')
                byId.at (call.id)->setValueNotifyingHost (static_cast<float> (call.value));
        EXPECT_FLOAT_EQ (nerio::test::plainValue (processor, ParameterIds::decay), 9.0f);

        processOneBlock (processor);
        onHostThread (load);
        EXPECT_TRUE (handler.take().empty()) << "nothing left to follow after a block";

        processor.setIComponentHandler (nullptr);
    }
}
