#pragma once

// The pieces of a VST3 host that the protocol test host is made of. Needs the
// VST3 interfaces declared (juce_VST3Headers.h, headers only) before it.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace nerio::test::protocol
{
    using namespace Steinberg;

    inline std::runtime_error failure (const juce::String& what)
    {
        return std::runtime_error (what.toStdString());
    }

    inline void check (bool ok, const char* what)
    {
        if (! ok)
            throw failure (what);
    }

    /** The built plug-in straight from its shared object: component and
        controller created, the host's handler given, then the two halves
        connected and the controller given the component's state, as Ardour
        does; set up for 48 kHz in blocks of `blockSize` and processing.
        Released in the reverse order. Throws std::runtime_error with the
        reason when any step fails. */
    struct LoadedVST3
    {
        LoadedVST3 (Vst::IComponentHandler& handler, int32 blockSize);
        ~LoadedVST3();

        LoadedVST3 (const LoadedVST3&) = delete;
        LoadedVST3& operator= (const LoadedVST3&) = delete;

        void* module = nullptr;
        IPluginFactory* factory = nullptr;
        Vst::IComponent* component = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        Vst::IAudioProcessor* audio = nullptr;
    };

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

    /** Ardour's process lock: a plain mutex, which a thread that holds it
        cannot take again. Waiting is bounded, so that a host thread waiting
        for itself ends the test with a failure instead of hanging it. */
    class ProcessLock
    {
    public:
        bool tryEnter()
        {
            const std::scoped_lock lock (mutex);
            return ! std::exchange (held, true);
        }

        bool enterWithin (std::chrono::milliseconds patience)
        {
            std::unique_lock lock (mutex);
            if (! freed.wait_for (lock, patience, [this] { return ! held; }))
                return false;
            held = true;
            return true;
        }

        void exit()
        {
            {
                const std::scoped_lock lock (mutex);
                held = false;
            }
            freed.notify_all();
        }

    private:
        std::mutex mutex;
        std::condition_variable freed;
        bool held = false;
    };
} // namespace nerio::test::protocol
