#pragma once

#include "support/ParameterHost.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace loom5::test
{
    /** A bare processor with one float parameter, listened to the way a plug-in
        wrapper listens: every gesture begin, value and gesture end is recorded
        in order with the fake clock's time, and a test can hook its own
        reaction into each call, as a host reacting synchronously would. */
    class HostStandIn : public nerio::test::ParameterHost,
                        private juce::AudioProcessorListener
    {
    public:
        struct Call
        {
            enum Kind
            {
                begin,
                value,
                end
            } kind;
            float normalised;
            juce::uint32 atMs;
        };

        explicit HostStandIn (juce::NormalisableRange<float> range = { 0.0f, 10.0f, 0.5f }, float defaultValue = 5.0f)
        {
            parameter = &add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "amount", 1 }, "Amount", range, defaultValue));
            addListener (this);
        }

        ~HostStandIn() override { removeListener (this); }

        int count (Call::Kind kind) const
        {
            return static_cast<int> (std::count_if (calls.begin(), calls.end(), [kind] (const Call& c)
                                                    { return c.kind == kind; }));
        }

        juce::AudioParameterFloat* parameter = nullptr;
        std::vector<Call> calls;
        juce::uint32 nowMs = 0;
        std::function<void()> onBegin, onValue, onEnd;

    private:
        void record (Call::Kind kind, float normalised, const std::function<void()>& reaction)
        {
            calls.push_back ({ kind, normalised, nowMs });

            if (reaction != nullptr)
                reaction();
        }

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { record (Call::begin, 0.0f, onBegin); }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float v) override { record (Call::value, v, onValue); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { record (Call::end, 0.0f, onEnd); }
        void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    };
} // namespace loom5::test
