// The exact knobs in every state, on the real processor's parameters.
#include "EditorGallery.h"

#include "core/NerioReverbAudioProcessor.h"
#include "editor/AccentColoursForSpace.h"
#include "editor/DefaultFeel.h"
#include "editor/ExactKnob.h"
#include "editor/SpaceGlow.h"

namespace nerio::gallery
{
    namespace
    {
        // Converts the plain value to the parameter's normalised 0 to 1 range before setting it,
        // so the knob shows it as it would a value the host set.
        void setValue (NerioReverbAudioProcessor& processor, const juce::String& id, float value)
        {
            auto* parameter = processor.apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        /** One knob family: a standard (bar) knob or a utility (strip) knob. */
        void shootKnob (Gallery& gallery, NerioReverbAudioProcessor& processor, bool utility)
        {
            // The utility knob shows "mix" in % from 0 to 100 with default 25; the standard knob
            // shows "decay" in s from 0.1 to 60 with default 2; these ends are the values of the
            // minimum and maximum shots.
            const juce::String kind = utility ? "utility-knob" : "knob";
            const auto id = juce::String (utility ? "mix" : "decay");
            const auto unit = juce::String (utility ? "%" : "s");
            const auto defaultValue = utility ? 25.0 : 2.0;
            const auto [low, high] = utility ? std::pair (0.0f, 100.0f) : std::pair (0.1f, 60.0f);

            nerio::ui::ExactKnob knob (processor.apvts, id, utility ? "MIX" : "DECAY", defaultValue, nerio::ui::makeDefaultFeel (defaultValue), utility);
            knob.configureValue (unit, {});
            gallery.place (knob, utility ? juce::Rectangle<int> (100, 100, 150, 50) : juce::Rectangle<int> (100, 100, 110, 140));
            // The slider's centre in the knob's own coordinates, so the hover lands on the slider
            // rather than the knob's top left.
            const auto knobCentre = knob.getLocalPoint (&knob.getSlider(), knob.getSlider().getLocalBounds().getCentre());

            setValue (processor, id, low);
            gallery.shoot (knob, kind + "-minimum");
            setValue (processor, id, (float) defaultValue);
            gallery.shoot (knob, kind + "-default");
            setValue (processor, id, high);
            gallery.shoot (knob, kind + "-maximum");

            gallery.hover (knob, knobCentre);
            gallery.shoot (knob, kind + "-hovered");
            gallery.rest();
            gallery.focus (knob.getSlider());
            gallery.shoot (knob, kind + "-focused");
            gallery.rest();

            knob.setEnabled (false);
            gallery.shoot (knob, kind + "-disabled");
            knob.setEnabled (true);

            // Each temporary state (disabled, stored, limited) is undone right after its shot, so
            // every later shot shows only its own state.
            knob.setStored (true, "Not used by this space");
            gallery.shoot (knob, kind + "-stored");
            knob.setStored (false, {});

            // Only the standard knob gets the limited shot.
            if (! utility)
            {
                setValue (processor, id, 5.0f);
                knob.setDisplayMaximum (1.2);
                gallery.shoot (knob, kind + "-limited");
                knob.setDisplayMaximum (0.0);
            }

            // The value goes back to the default first, so the editing and invalid shots start
            // from the same value for both families.
            setValue (processor, id, (float) defaultValue);
            auto& box = knob.getValueEntry();
            box.beginEdit();
            box.getEditor().setText ("1.5 s", true);
            gallery.shoot (knob, kind + "-editing");
            // Committing text that is not a number gives the invalid shot; cancelEdit then closes
            // the entry so the scaled shot shows no open editor.
            box.getEditor().setText ("abc", true);
            box.commitEdit();
            gallery.shoot (knob, kind + "-invalid");
            box.cancelEdit();

            // The size grows with the scale: the standard knob's 110 x 140 becomes 150 x 190,
            // about 1.35 times.
            knob.setScale (1.35f);
            knob.setSize (utility ? 200 : 150, utility ? 64 : 190);
            gallery.shoot (knob, kind + "-scale-1.35");
            gallery.rest();
        }
    } // namespace

    void shootExactKnobs (Gallery& gallery)
    {
        // Both families are shot in the accent of space 3, the one named "room" below.
        const auto room = nerio::ui::accentColoursForSpace (3);
        gallery.look().setAccent (room.accent, room.highlight);

        // One processor serves both knobs, each on a parameter of its own.
        NerioReverbAudioProcessor processor;
        shootKnob (gallery, processor, false);
        shootKnob (gallery, processor, true);
    }

    void shootSpaceBackgrounds (Gallery& gallery)
    {
        struct Backdrop : juce::Component
        {
            juce::Colour accent;
            nerio::ui::GlowProfile profile;

            void paint (juce::Graphics& g) override
            {
                g.fillAll (juce::Colour (0xff050608));
                nerio::ui::drawSpaceGlow (g, getLocalBounds().toFloat(), accent, profile, 1.0f);
            }
        };

        // Indexed by space number 0 to 7, so names[space] gives files such as "space-hall" and
        // "space-nerio".
        const char* names[] { "hall", "chamber", "plate", "room", "ambience", "cathedral", "nonlin", "nerio" };
        for (int space = 0; space < 8; ++space)
        {
            Backdrop backdrop;
            backdrop.accent = nerio::ui::accentColoursForSpace (space).accent;
            // The profile is the same for every space except space 7, whose fourth value is 0.12
            // instead of 0.
            backdrop.profile = { 0.04f, 0.35f, 0.2f, space == 7 ? 0.12f : 0.0f, 0.25f, 0.6f, 1.0f, 0.5f, 0.38f, 0.25f };
            gallery.place (backdrop, { 100, 100, 330, 220 });
            gallery.shoot (backdrop, juce::String ("space-") + names[space]);
        }
    }
} // namespace nerio::gallery
