// The VST3 interfaces themselves, declared by the SDK copy the framework
// carries and defined where the framework's own VST3 host is compiled into
// this test program.
#include "host/ProtocolHost.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
    using namespace Steinberg;

    std::runtime_error failure (const juce::String& what)
    {
        return std::runtime_error (what.toStdString());
    }

    void check (bool ok, const char* what)
    {
        if (! ok)
            throw failure (what);
    }

    /** One parameter's points within a block. */
    class ValueQueue final : public Vst::IParamValueQueue
    {
    public:
        explicit ValueQueue (Vst::ParamID idIn) : id (idIn) {}

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return static_cast<int32> (points.size()); }

        tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
        {
            if (index < 0 || index >= getPointCount())
                return kResultFalse;
            std::tie (offset, value) = points[static_cast<size_t> (index)];
            return kResultTrue;
        }

        tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
        {
            index = getPointCount();
            points.emplace_back (offset, value);
            return kResultTrue;
        }

        tresult PLUGIN_API queryInterface (const TUID, void** obj) override
        {
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

    private:
        Vst::ParamID id;
        std::vector<std::pair<int32, Vst::ParamValue>> points;
    };

    /** The parameter changes of one block, in or out. */
    class Changes final : public Vst::IParameterChanges
    {
    public:
        int32 PLUGIN_API getParameterCount() override { return static_cast<int32> (queues.size()); }

        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
        {
            return index >= 0 && index < getParameterCount() ? queues[static_cast<size_t> (index)].get() : nullptr;
        }

        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
        {
            for (size_t i = 0; i < queues.size(); ++i)
                if (queues[i]->getParameterId() == id)
                {
                    index = static_cast<int32> (i);
                    return queues[i].get();
                }

            index = getParameterCount();
            queues.push_back (std::make_unique<ValueQueue> (id));
            return queues.back().get();
        }

        tresult PLUGIN_API queryInterface (const TUID, void** obj) override
        {
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        void clear() { queues.clear(); }

    private:
        std::vector<std::unique_ptr<ValueQueue>> queues;
    };

    template <typename Interface>
    Interface* queried (FUnknown* object)
    {
        void* result = nullptr;
        if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
            return nullptr;
        return static_cast<Interface*> (result);
    }

    juce::String fromString128 (const Vst::String128 text)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }
} // namespace

namespace nerio::test
{
    struct ProtocolHost::Impl final : public Vst::IComponentHandler
    {
        struct Control
        {
            Vst::ParamID id;
            juce::String name;
            double shown;
            bool toController = false;
        };

        Impl()
        {
            juce::File library;
            for (const auto& file : juce::File (NERIO_VST3_BINARY_DIR).findChildFiles (juce::File::findFiles, false, "*.so"))
                library = file;

            module = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
            check (module != nullptr, "cannot open the plug-in's library");

            using Entry = bool (*) (void*);
            using GetFactory = IPluginFactory* (*) ();
            auto* entry = reinterpret_cast<Entry> (dlsym (module, "ModuleEntry"));
            auto* getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
            check (entry != nullptr && getFactory != nullptr && entry (module), "the library is no VST3 module");

            factory = getFactory();
            check (factory != nullptr, "no plug-in factory");

            for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
            {
                PClassInfo info {};
                if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                    factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
            }
            check (component != nullptr && component->initialize (nullptr) == kResultOk, "no component");

            TUID controllerClass {};
            check (component->getControllerClassId (controllerClass) == kResultOk
                       && factory->createInstance (controllerClass, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) == kResultOk
                       && controller->initialize (nullptr) == kResultOk,
                   "no controller");

            // As Ardour: the handler first, then the two halves connected.
            controller->setComponentHandler (this);
            componentPoint = queried<Vst::IConnectionPoint> (component);
            controllerPoint = queried<Vst::IConnectionPoint> (controller);
            check (componentPoint != nullptr && controllerPoint != nullptr, "no connection points");
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);

            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                controller->getParameterInfo (i, info);
                if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
                {
                    programId = info.id;
                    programSteps = info.stepCount;
                    continue;
                }
                controls.push_back ({ info.id, fromString128 (info.title), info.defaultNormalizedValue });
            }

            synchroniseController();
            rereadControls();

            audio = queried<Vst::IAudioProcessor> (component);
            check (audio != nullptr, "no audio processor");
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
            check (audio->setupProcessing (setup) == kResultOk, "processing setup refused");
            component->setActive (true);
            audio->setProcessing (true);
        }

        ~Impl()
        {
            audio->setProcessing (false);
            component->setActive (false);
            audio->release();
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
            componentPoint->release();
            controllerPoint->release();
            controller->setComponentHandler (nullptr);
            controller->terminate();
            controller->release();
            component->terminate();
            component->release();
            factory->release();

            if (auto* exit = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit")))
                exit();
            // The library stays open until the test program ends.
        }

        Control& control (const juce::String& name)
        {
            for (auto& c : controls)
                if (c.name == name)
                    return c;
            throw failure ("no control named " + name);
        }

        void synchroniseController()
        {
            auto* stream = new MemoryStream();
            component->getState (stream);
            stream->seek (0, IBStream::kIBSeekSet, nullptr);
            controller->setComponentState (stream);
            stream->release();
        }

        /** Every control from the controller; a changed one goes to the processor too. */
        void rereadControls()
        {
            std::vector<Vst::ParamValue> values;
            for (const auto& c : controls)
                values.push_back (controller->getParamNormalized (c.id));

            const std::scoped_lock lock (mutex);
            for (size_t i = 0; i < controls.size(); ++i)
            {
                auto& c = controls[i];
                if (values[i] != c.shown)
                {
                    c.shown = values[i];
                    pending[c.id] = values[i];
                }
            }
        }

        void noteCall()
        {
            if (std::this_thread::get_id() != uiThread)
                ++foreignCalls;
        }

        // What the plug-in calls on its host.
        tresult PLUGIN_API beginEdit (Vst::ParamID) override
        {
            noteCall();
            return kResultOk;
        }

        tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
        {
            noteCall();
            const std::scoped_lock lock (mutex);
            for (auto& c : controls)
                if (c.id == id)
                {
                    c.shown = value;
                    pending[id] = value;
                }
            return kResultOk;
        }

        tresult PLUGIN_API endEdit (Vst::ParamID) override
        {
            noteCall();
            return kResultOk;
        }

        tresult PLUGIN_API restartComponent (int32 flags) override
        {
            noteCall();
            if ((flags & Vst::kParamValuesChanged) != 0)
                rereadControls();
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

        static constexpr int32 blockSize = 256;

        const std::thread::id uiThread = std::this_thread::get_id();
        std::atomic<int> foreignCalls { 0 };

        void* module = nullptr;
        IPluginFactory* factory = nullptr;
        Vst::IComponent* component = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        Vst::IAudioProcessor* audio = nullptr;

        Vst::ParamID programId = Vst::kNoParamId;
        int32 programSteps = 0;
        // The controls and the changes waiting for the next block, shared by
        // the UI thread, the audio thread and whatever thread calls the host.
        std::mutex mutex;
        std::vector<Control> controls;
        std::map<Vst::ParamID, Vst::ParamValue> pending;
        Changes in, out;
    };

    ProtocolHost::ProtocolHost() : impl (std::make_unique<Impl>()) {}
    ProtocolHost::~ProtocolHost() = default;

    void ProtocolHost::chooseProgram (int index)
    {
        check (impl->programId != Vst::kNoParamId, "no program parameter");
        const auto value = static_cast<double> (index) / impl->programSteps;
        {
            const std::scoped_lock lock (impl->mutex);
            impl->pending[impl->programId] = value;
        }
        impl->controller->setParamNormalized (impl->programId, value);
    }

    void ProtocolHost::setControl (const juce::String& name, double normalised)
    {
        const std::scoped_lock lock (impl->mutex);
        auto& c = impl->control (name);
        c.shown = normalised;
        c.toController = true;
        impl->pending[c.id] = normalised;
    }

    void ProtocolHost::processBlock()
    {
        auto& i = *impl;
        i.in.clear();
        i.out.clear();
        {
            const std::scoped_lock lock (i.mutex);
            for (const auto& [id, value] : i.pending)
            {
                int32 index = 0;
                i.in.addParameterData (id, index)->addPoint (0, value, index);
            }
            i.pending.clear();
        }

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

        // As Ardour: the last point of each reported change is what the control
        // shows, and the controller hears of it from the UI thread later.
        const std::scoped_lock lock (i.mutex);
        for (int32 q = 0; q < i.out.getParameterCount(); ++q)
        {
            auto* queue = i.out.getParameterData (q);
            int32 offset = 0;
            Vst::ParamValue value = 0;
            if (queue->getPoint (queue->getPointCount() - 1, offset, value) != kResultTrue)
                continue;
            for (auto& c : i.controls)
                if (c.id == queue->getParameterId() && c.shown != value)
                {
                    c.shown = value;
                    c.toController = true;
                }
        }
    }

    void ProtocolHost::attendToControls()
    {
        std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> toController;
        {
            const std::scoped_lock lock (impl->mutex);
            for (auto& c : impl->controls)
                if (std::exchange (c.toController, false))
                    toController.emplace_back (c.id, c.shown);
        }

        for (const auto& [id, value] : toController)
            impl->controller->setParamNormalized (id, value);
    }

    juce::MemoryBlock ProtocolHost::saveState()
    {
        auto* stream = new MemoryStream();
        impl->component->getState (stream);
        juce::MemoryBlock state (stream->getData(), static_cast<size_t> (stream->getSize()));
        stream->release();
        return state;
    }

    void ProtocolHost::loadState (const juce::MemoryBlock& state)
    {
        auto* stream = new MemoryStream (const_cast<void*> (state.getData()), static_cast<TSize> (state.getSize()));
        impl->component->setState (stream);
        stream->seek (0, IBStream::kIBSeekSet, nullptr);
        impl->controller->setComponentState (stream);
        stream->release();
        impl->rereadControls();
    }

    juce::String ProtocolHost::shownText (const juce::String& name) const
    {
        return textFor (name, shownValue (name));
    }

    double ProtocolHost::shownValue (const juce::String& name) const
    {
        const std::scoped_lock lock (impl->mutex);
        return impl->control (name).shown;
    }

    juce::String ProtocolHost::textFor (const juce::String& name, double normalised) const
    {
        Vst::String128 text {};
        impl->controller->getParamStringByValue (impl->control (name).id, normalised, text);
        return fromString128 (text);
    }

    double ProtocolHost::valueFor (const juce::String& name, const juce::String& text) const
    {
        Vst::ParamValue value = -1.0;
        const auto utf16 = text.toUTF16();
        impl->controller->getParamValueByString (impl->control (name).id,
                                                 const_cast<Vst::TChar*> (reinterpret_cast<const Vst::TChar*> (utf16.getAddress())),
                                                 value);
        return value;
    }

    int ProtocolHost::callsFromOtherThreads() const noexcept { return impl->foreignCalls; }
} // namespace nerio::test
