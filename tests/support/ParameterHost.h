/*
 * Gives tests a minimal processor that can own parameters, and a recorder of what one parameter
 * reports to its listeners. add hands each parameter to the processor and returns a reference to
 * it. A GestureLog is then attached to that parameter and keeps the gesture and value
 * notifications as strings in arrival order, so a test can compare whole sequences or count one
 * kind. The log unregisters itself on destruction, so the parameter, and the host that owns it,
 * must outlive it.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace nerio::test
{
    /** The smallest processor that can own parameters: change gestures need
        a parameter that belongs to one. */
    class ParameterHost : public juce::AudioProcessor
    {
    public:
        ParameterHost() = default;

        /** Adds a parameter and returns it; the host owns it. */
        template <typename Parameter>
        Parameter& add (std::unique_ptr<Parameter> parameter)
        {
            // Taken before release, because afterwards the unique_ptr is empty and only the raw
            // pointer handed to addParameter reaches the object.
            auto& added = *parameter;
            addParameter (parameter.release());
            return added;
        }

        const juce::String getName() const override { return "ParameterHost"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        // Makes no sound, so the host can exist without ever being prepared for playback.
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    /** What the host would see of one parameter: "begin", "end" and each new
        value, in order. */
    class GestureLog : private juce::AudioProcessorParameter::Listener
    {
    public:
        // Registers at construction, so only changes made after the log exists are recorded.
        explicit GestureLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~GestureLog() override { parameter.removeListener (this); }

        std::vector<std::string> events;

        int count (const std::string& what) const { return (int) std::count (events.begin(), events.end(), what); }
        void clear() { events.clear(); }

    private:
        // Formats the value with four decimal places, so a change to 0.5 is logged as "value
        // 0.5000" and tests can match exact strings.
        void parameterValueChanged (int, float value) override { events.push_back ("value " + juce::String (value, 4).toStdString()); }
        // Beginnings and endings of a gesture share the log with values, so their order relative
        // to the value changes can be checked.
        void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

        juce::AudioProcessorParameter& parameter;
    };
} // namespace nerio::test
