// The VST3 interfaces themselves, declared by the SDK copy the framework
// carries and defined where the framework's own VST3 host is compiled into
// this test program.
#include "host/ProtocolHost.h"
#include "host/EmbeddedEditor.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include "host/ProtocolParts.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    using namespace Steinberg;
    using nerio::test::protocol::Changes;
    using nerio::test::protocol::check;
    using nerio::test::protocol::failure;
    using nerio::test::protocol::LoadedVST3;
    using nerio::test::protocol::ProcessLock;

    // How long a host-side call waits for the process lock before it counts a deadlock and carries
    // on without the lock.
    constexpr std::chrono::milliseconds deadlockPatience { 2000 };

    juce::String fromString128 (const Vst::String128 text)
    {
        // The VST3 128-character strings are UTF-16, and the text ends at its terminating zero.
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }
} // namespace

namespace nerio::test
{
    // Acts as the component handler the plug-in calls back, and keeps the host's view of each
    // parameter. `shown` is what the host's control displays and `recorded` is the value sent on
    // to processor and controller; they can diverge, because output changes from the processor
    // move only `recorded`.
    struct ProtocolHost::Impl final : public Vst::IComponentHandler
    {
        struct Control
        {
            Vst::ParamID id;
            juce::String name;
            double shown = 0;    // the host's control
            double recorded = 0; // the host's own record of the value
            // Set when `recorded` changed and still has to go to the controller; attendToControls
            // sends it and clears the flag.
            bool toController = false;
        };

        // `plugin` is declared last, so every field it may call back into during setup already
        // exists. The program-change parameter is kept apart by its id and step count, and each
        // other parameter becomes a control whose shown and recorded values both start at the
        // controller's current value.
        Impl() : plugin (*this, blockSize)
        {
            auto& controller = *plugin.controller;
            for (int32 i = 0; i < controller.getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                controller.getParameterInfo (i, info);
                if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
                {
                    programId = info.id;
                    programSteps = info.stepCount;
                    continue;
                }
                const auto value = controller.getParamNormalized (info.id);
                controls.push_back ({ info.id, fromString128 (info.title), value, value });
            }
        }

        ~Impl()
        {
            // Closes the view while the plug-in it belongs to is still loaded.
            editor.reset();
        }

        Control& control (const juce::String& name)
        {
            // The first control with that name wins; an unknown name throws instead of returning a
            // dummy.
            for (auto& c : controls)
                if (c.name == name)
                    return c;
            throw failure ("no control named " + name);
        }

        /** Takes the process lock, or counts a deadlock after waiting in vain. */
        bool enterProcessLock()
        {
            // Waits at most two seconds; on timeout the caller goes on without the lock, and the
            // count records it.
            if (processLock.enterWithin (deadlockPatience))
                return true;
            ++deadlockCount;
            return false;
        }

        /** Ardour's update_shadow_data: the record re-read from the controller;
            a value that differs goes to the processor and moves the control. */
        void rereadRecord()
        {
            // The controller is read before the host mutex is taken, so these calls stay outside
            // the section that the handler's callbacks also lock.
            std::vector<Vst::ParamValue> values;
            for (const auto& c : controls)
                values.push_back (controller->getParamNormalized (c.id));

            const std::scoped_lock lock (mutex);
            for (size_t i = 0; i < controls.size(); ++i)
            {
                auto& c = controls[i];
                // Values are compared exactly. Only those that differ move the control, the record
                // and the processor's list, so rereading unchanged values sends nothing.
                if (values[i] != c.recorded)
                {
                    c.recorded = c.shown = values[i];
                    toProcessor.emplace_back (c.id, values[i]);
                }
            }
        }

        /** A value the host sets on its own (Ardour's set_parameter): into the
            record, and to the processor with the next block. Under `mutex`. */
        void setFromHost (Control& c, double value, bool queued)
        {
            // `queued` picks the list: `queue` is drained into `toProcessor` at the start of the
            // next block, while `toProcessor` goes into that block's input changes directly.
            c.recorded = value;
            c.toController = true;
            (queued ? queue : toProcessor).emplace_back (c.id, value);
        }

        void noteCall()
        {
            // Any callback arriving on a thread other than the one that built the host is counted.
            if (std::this_thread::get_id() != uiThread)
                ++foreignCalls;
        }

        // What the plug-in calls on its host.
        tresult PLUGIN_API beginEdit (Vst::ParamID id) override
        {
            noteCall();
            const std::scoped_lock lock (mutex);
            // A multiset, so nested begins on the same parameter need as many ends before the
            // gesture counts as closed.
            openEdits.insert (id);
            return kResultOk;
        }

        tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
        {
            noteCall();
            const std::scoped_lock lock (mutex);
            // A performEdit without an open beginEdit for that id is still applied, and it is
            // counted.
            if (openEdits.count (id) == 0)
                ++editsOutsideAGesture;

            for (auto& c : controls)
                if (c.id == id)
                {
                    c.shown = value;
                    // An edit from the plug-in moves the control, enters the record, goes to the
                    // processor through the queue and is flagged for the controller too.
                    setFromHost (c, value, true);
                }
            return kResultOk;
        }

        tresult PLUGIN_API endEdit (Vst::ParamID id) override
        {
            noteCall();
            const std::scoped_lock lock (mutex);
            if (const auto open = openEdits.find (id); open != openEdits.end())
                openEdits.erase (open);
            return kResultOk;
        }

        tresult PLUGIN_API restartComponent (int32 flags) override
        {
            noteCall();
            // Only reload, value and latency changes take the process lock, and never on the audio
            // thread, which already holds it inside processBlock; trying to take it there would
            // wait on itself.
            const bool takesLock = (flags & (Vst::kReloadComponent | Vst::kParamValuesChanged | Vst::kLatencyChanged)) != 0;
            const bool locked = takesLock && std::this_thread::get_id() != audioThread.load() && enterProcessLock();

            // The values are reread even when the lock could not be had within the patience.
            if ((flags & Vst::kParamValuesChanged) != 0)
                rereadRecord();

            if (locked)
                processLock.exit();
            return kResultOk;
        }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            {
                *obj = static_cast<Vst::IComponentHandler*> (this);
                return kResultOk;
            }
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        // Each block has 256 frames.
        static constexpr int32 blockSize = 256;

        const std::thread::id uiThread = std::this_thread::get_id();
        std::atomic<std::thread::id> audioThread {};
        std::atomic<int> foreignCalls { 0 }, deadlockCount { 0 };

        Vst::ParamID programId = Vst::kNoParamId;
        int32 programSteps = 0;
        // -1 means no program was chosen; saveSession passes it on and reopenSession then leaves
        // the program alone.
        int lastProgram = -1;
        ProcessLock processLock;

        // The controls and the values on their way, shared by the UI thread,
        // the audio thread and whatever thread calls the host. `toProcessor`
        // is Ardour's list for the next block; `queue` its lock-free queue,
        // which the next block reads into that list first.
        std::mutex mutex;
        std::vector<Control> controls;
        std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> toProcessor, queue;
        std::multiset<Vst::ParamID> openEdits;
        int editsOutsideAGesture = 0;
        Changes in, out;

        // Last: the plug-in calls the handler while it is set up.
        LoadedVST3 plugin;
        // These copies are initialised after `plugin` because they are declared after it.
        Vst::IComponent* const component = plugin.component;
        Vst::IEditController* const controller = plugin.controller;
        Vst::IAudioProcessor* const audio = plugin.audio;
        std::unique_ptr<EmbeddedEditor> editor;
    };

    ProtocolHost::ProtocolHost() : impl (std::make_unique<Impl>()) {}
    ProtocolHost::~ProtocolHost() = default;

    void ProtocolHost::openEditor()
    {
        // 50 ms of loop passes lets the plug-in's view register with the loop and map its window
        // before the caller looks.
        impl->editor = std::make_unique<EmbeddedEditor> (*impl->controller);
        impl->editor->runFor (50);
    }

    void ProtocolHost::openEditor (HostRunLoop& loop, juce::Point<int> windowPosition)
    {
        impl->editor = std::make_unique<EmbeddedEditor> (*impl->controller, loop, windowPosition);
        // The same 50 ms of loop passes, here on the caller's shared loop.
        impl->editor->runFor (50);
    }

    void ProtocolHost::closeEditor()
    {
        impl->editor.reset();
    }

    juce::Rectangle<int> ProtocolHost::editorBounds() const
    {
        check (impl->editor != nullptr, "the plug-in's window is closed");
        return impl->editor->screenBounds();
    }

    bool ProtocolHost::editorShowing() const
    {
        // False while no editor is open, without touching any window.
        return impl->editor != nullptr && impl->editor->isShowing();
    }

    void ProtocolHost::chooseProgram (int index)
    {
        auto& i = *impl;
        check (i.programId != Vst::kNoParamId, "no program parameter");
        // A program index maps onto the step grid: with 4 programs the step count is 3, so index 2
        // gives 2/3, about 0.667.
        const auto value = static_cast<double> (index) / i.programSteps;

        // The lock spans the processor's list and the controller call, so no block runs between
        // the two; on timeout both happen anyway.
        const bool locked = i.enterProcessLock();
        {
            const std::scoped_lock lock (i.mutex);
            i.toProcessor.emplace_back (i.programId, value);
            i.lastProgram = index;
        }
        i.controller->setParamNormalized (i.programId, value);
        if (locked)
            i.processLock.exit();
    }

    void ProtocolHost::setControl (const juce::String& name, double normalised)
    {
        // The value is queued, so it reaches the processor at the start of the next block, ahead
        // of that block's automation.
        const std::scoped_lock lock (impl->mutex);
        auto& c = impl->control (name);
        c.shown = normalised;
        impl->setFromHost (c, normalised, true);
    }

    void ProtocolHost::processBlock (const std::vector<std::pair<juce::String, double>>& automation)
    {
        auto& i = *impl;
        // A block that finds the lock held is skipped rather than waited for, as an audio callback
        // cannot block.
        if (! i.processLock.tryEnter())
            return;

        // Marks this thread so that restartComponent, if the plug-in calls it from inside process,
        // does not try to take the lock again.
        i.audioThread = std::this_thread::get_id();
        i.in.clear();
        i.out.clear();
        {
            const std::scoped_lock lock (i.mutex);
            // The queued edits are drained first, then the automation, so for one parameter the
            // automation's value comes later in the list than any queued edit.
            for (const auto& [id, value] : std::exchange (i.queue, {}))
                for (auto& c : i.controls)
                    if (c.id == id)
                        i.setFromHost (c, value, false);

            for (const auto& [name, value] : automation)
            {
                auto& c = i.control (name);
                c.shown = value;
                i.setFromHost (c, value, false);
            }

            // Every pending value becomes a point at sample offset 0 in this block's input
            // changes, and the list is left empty.
            for (const auto& [id, value] : std::exchange (i.toProcessor, {}))
            {
                int32 index = 0;
                i.in.addParameterData (id, index)->addPoint (0, value, index);
            }
        }

        // The zeroed buffers serve as both input and output, so the plug-in processes silence in
        // place.
        std::vector<float> left (static_cast<size_t> (Impl::blockSize)), right (left.size());
        float* channels[] { left.data(), right.data() };
        Vst::AudioBusBuffers input {}, output {};
        input.numChannels = output.numChannels = 2;
        input.channelBuffers32 = output.channelBuffers32 = channels;

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = Impl::blockSize;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputParameterChanges = &i.in;
        data.outputParameterChanges = &i.out;
        i.audio->process (data);

        {
            // The last point of each reported change goes into the record only.
            const std::scoped_lock lock (i.mutex);
            // Output changes move only the record and the controller flag, never the shown
            // control.
            for (int32 q = 0; q < i.out.getParameterCount(); ++q)
            {
                auto* queue = i.out.getParameterData (q);
                int32 offset = 0;
                Vst::ParamValue value = 0;
                // An empty queue asks for point -1, which fails and is skipped.
                if (queue->getPoint (queue->getPointCount() - 1, offset, value) != kResultTrue)
                    continue;
                for (auto& c : i.controls)
                    if (c.id == queue->getParameterId() && c.recorded != value)
                    {
                        c.recorded = value;
                        c.toController = true;
                    }
            }
        }

        // The mark is cleared before unlocking, so later calls from this thread take the lock path
        // again.
        i.audioThread = std::thread::id {};
        i.processLock.exit();
    }

    void ProtocolHost::attendToControls()
    {
        // The view's loop runs for 20 ms first, so edits the plug-in makes from its loop are
        // recorded before the flags are read.
        if (impl->editor != nullptr)
            impl->editor->runFor (20);

        std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> toController;
        {
            const std::scoped_lock lock (impl->mutex);
            // Flagged values are taken under the mutex and sent afterwards, so the controller is
            // never called with the mutex held.
            for (auto& c : impl->controls)
                if (std::exchange (c.toController, false))
                    toController.emplace_back (c.id, c.recorded);
        }

        for (const auto& [id, value] : toController)
            impl->controller->setParamNormalized (id, value);
    }

    void ProtocolHost::loadState (const juce::MemoryBlock& state)
    {
        // One stream feeds both halves: the component reads it, it is rewound to the start, and
        // the controller then reads the same bytes; it is released once, after both.
        auto* stream = new MemoryStream (const_cast<void*> (state.getData()), static_cast<TSize> (state.getSize()));
        impl->component->setState (stream);
        stream->seek (0, IBStream::kIBSeekSet, nullptr);
        impl->controller->setComponentState (stream);
        stream->release();
        // Rereading afterwards sends whatever values the loaded state changed on to the processor
        // and the controls.
        impl->rereadRecord();
    }

    juce::MemoryBlock ProtocolHost::saveState()
    {
        auto* stream = new MemoryStream();
        impl->component->getState (stream);
        // The bytes are copied out before the stream is released.
        juce::MemoryBlock state (stream->getData(), static_cast<size_t> (stream->getSize()));
        stream->release();
        return state;
    }

    ProtocolHost::Session ProtocolHost::saveSession()
    {
        Session session;
        {
            const std::scoped_lock lock (impl->mutex);
            // The session keeps both views of each control, shown and recorded, along with the
            // last program chosen.
            session.program = impl->lastProgram;
            for (const auto& c : impl->controls)
            {
                session.controls.emplace_back (c.name, c.shown);
                session.values.emplace_back (c.name, c.recorded);
            }
        }
        session.state = saveState();
        return session;
    }

    void ProtocolHost::reopenSession (const Session& session)
    {
        auto& i = *impl;
        // Restores in order: shown controls as queued edits, then the program to the controller,
        // then recorded values straight to the processor's list, and last the plug-in state, whose
        // reread queues any values it changed.
        for (const auto& [name, value] : session.controls)
            setControl (name, value);

        if (session.program >= 0)
            i.controller->setParamNormalized (i.programId, static_cast<double> (session.program) / i.programSteps);

        {
            const std::scoped_lock lock (i.mutex);
            for (const auto& [name, value] : session.values)
                i.setFromHost (i.control (name), value, false);
        }

        loadState (session.state);
    }

    juce::String ProtocolHost::shownText (const juce::String& name) const
    {
        // The shown value is formatted by the controller, as the host's control would display it.
        return textFor (name, shownValue (name));
    }

    double ProtocolHost::shownValue (const juce::String& name) const
    {
        const std::scoped_lock lock (impl->mutex);
        return impl->control (name).shown;
    }

    double ProtocolHost::recordedValue (const juce::String& name) const
    {
        const std::scoped_lock lock (impl->mutex);
        return impl->control (name).recorded;
    }

    juce::String ProtocolHost::textFor (const juce::String& name, double normalised) const
    {
        Vst::String128 text {};
        impl->controller->getParamStringByValue (impl->control (name).id, normalised, text);
        return fromString128 (text);
    }

    double ProtocolHost::valueFor (const juce::String& name, const juce::String& text) const
    {
        // Stays -1.0 when the controller does not write a value for this text.
        Vst::ParamValue value = -1.0;
        const auto utf16 = text.toUTF16();
        impl->controller->getParamValueByString (impl->control (name).id,
                                                 const_cast<Vst::TChar*> (reinterpret_cast<const Vst::TChar*> (utf16.getAddress())),
                                                 value);
        return value;
    }

    // Both counters are atomic, so they can be read without the mutex.
    int ProtocolHost::callsFromOtherThreads() const noexcept { return impl->foreignCalls; }
    int ProtocolHost::deadlocks() const noexcept { return impl->deadlockCount; }

    int ProtocolHost::editsOutsideAGesture() const noexcept
    {
        // Read under the mutex, because performEdit updates this count while holding it.
        const std::scoped_lock lock (impl->mutex);
        return impl->editsOutsideAGesture;
    }
} // namespace nerio::test
