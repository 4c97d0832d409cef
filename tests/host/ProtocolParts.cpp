/*
 * Loads the built VST3 plug-in from its shared object and brings it to processing, then takes it
 * down again in reverse. The constructor opens the library, enters the module and takes its
 * factory. It then creates the audio effect's component and its controller, gives the controller
 * the host's handler, and joins the two halves through their connection points. Finally it hands
 * the component's state to the controller and starts 48 kHz processing. Any step that fails throws
 * through check.
 */
#include <juce_audio_processors/juce_audio_processors.h>

// The JUCE header then declares the SDK interfaces without their implementations, which
// ProtocolParts.h needs before it.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include "host/ProtocolParts.h"

#include <dlfcn.h>

#include <cstring>

namespace nerio::test::protocol
{
    namespace
    {
        // On success queryInterface has added a reference, which the caller releases, as the
        // destructor does for each point and for audio.
        template <typename Interface>
        Interface* queried (FUnknown* object)
        {
            void* result = nullptr;
            if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
                return nullptr;
            return static_cast<Interface*> (result);
        }
    } // namespace

    LoadedVST3::LoadedVST3 (Vst::IComponentHandler& handler, int32 blockSize)
    {
        juce::File library;
        // Every .so file in the directory is visited, and the last one listed is kept.
        for (const auto& file : juce::File (NERIO_VST3_BINARY_DIR).findChildFiles (juce::File::findFiles, false, "*.so"))
            library = file;

        // RTLD_NOW resolves every symbol here, so a missing one fails at once rather than in a
        // later call.
        module = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        check (module != nullptr, "cannot open the plug-in's library");

        using Entry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*) ();
        auto* entry = reinterpret_cast<Entry> (dlsym (module, "ModuleEntry"));
        auto* getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
        // The short-circuit calls ModuleEntry only when both symbols exist, and before the factory
        // is asked for anything.
        check (entry != nullptr && getFactory != nullptr && entry (module), "the library is no VST3 module");

        factory = getFactory();
        check (factory != nullptr, "no plug-in factory");

        // Stops at the first class in the audio effect category that createInstance yields.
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

        // The handler is set before the state goes over, so calls the controller makes while
        // reading it reach the host.
        controller->setComponentHandler (&handler);
        componentPoint = queried<Vst::IConnectionPoint> (component);
        controllerPoint = queried<Vst::IConnectionPoint> (controller);
        check (componentPoint != nullptr && controllerPoint != nullptr, "no connection points");
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);

        auto* stream = new MemoryStream();
        component->getState (stream);
        // Rewound so that setComponentState reads from the start; release drops this side's
        // reference.
        stream->seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (stream);
        stream->release();

        audio = queried<Vst::IAudioProcessor> (component);
        check (audio != nullptr, "no audio processor");
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
        check (audio->setupProcessing (setup) == kResultOk, "processing setup refused");
        component->setActive (true);
        audio->setProcessing (true);
    }

    LoadedVST3::~LoadedVST3()
    {
        // Processing stops before deactivation, and the handler is taken away before the
        // controller terminates.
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
} // namespace nerio::test::protocol
