// The editor test host: opens the processor's editor on the X display as a
// VST3 host shows a plug-in's editor on Linux, plays a signal through the
// processor from an audio thread of its own, runs a short script and saves
// screenshots. For people to look at the editor as a musician would, and for
// the screenshot tests.
//
// The editor is never a top-level window of its own: the host makes a plain
// top-level X window on a connection of its own (named "nerio_editor_host",
// at the screen's top left, the editor's size and following it) and the
// editor is added into it as the plug-in wrapper adds it to the window a host
// hands over. A window manager, where one runs, frames and withdraws the
// host's window, never the editor's. --window own puts the editor in a
// top-level window of its own instead, as the standalone shows it.
//
//   nerio_editor_host --out FOLDER [--size 1100x740] [--signal noise|sine|silence]
//                     [--script "set space 7; wait 800; shot nerio"] [--tooltips on]
//                     [--update VERSION] [--window plugin|own]
//
// A script is a list of commands separated by ';' or new lines (a script that
// starts with '@' is read from that file):
//   wait MS            let the editor run for MS milliseconds
//   shot NAME          save the editor as FOLDER/NAME.png
//   set ID VALUE       set a parameter to a plain value, as a host would
//   program N          make program N current, as a host would
//   click X Y          a real left click at editor position (X, Y)
//   key NAME           a real key press (an X key name: a, question, Escape, shift+Tab)
//   size W H           resize the editor
//   signal KIND        noise, sine or silence
//   bpm VALUE          the tempo the host reports (0: none)
//   close              close the editor as a host closes a plug-in's view: its
//                      window goes, then the editor is deleted
//   open               open a new editor in a new window (after close)
// Without a script it waits a second and a half and saves "editor". Tooltips
// are off unless asked for, so a pointer resting on the window shows none.
// --update stores an update check's answer naming VERSION as the latest
// release, checked just now, so the editor opens with its update notice.

#include "core/NerioReverbAudioProcessor.h"
#include "editor/UpdateNoticeHost.h"
#include "host/PlugInHostWindow.h"
#include "host/SignalFeed.h"
#include "kit/SharedSettingsFile.h"
#include "support/BareXDisplay.h"
#include "support/MessageLoop.h"
#include "support/RealInput.h"
#include "support/TestEnvironment.h"
#include "updates/Checker.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
    using nerio::test::SignalFeed;

    void fail (const juce::String& message)
    {
        std::fprintf (stderr, "nerio_editor_host: %s\n", message.toRawUTF8());
    }

    juce::StringArray scriptCommands (juce::String script)
    {
        if (script.startsWithChar ('@'))
            script = juce::File (script.substring (1)).loadFileAsString();

        juce::StringArray commands;
        commands.addTokens (script.replaceCharacter ('\n', ';'), ";", "\"");
        commands.trim();
        commands.removeEmptyStrings();
        return commands;
    }

    bool parseSignal (const juce::String& name, SignalFeed::Signal& signal)
    {
        if (name == "noise")
            signal = SignalFeed::Signal::noiseBursts;
        else if (name == "sine")
            signal = SignalFeed::Signal::sine;
        else if (name == "silence")
            signal = SignalFeed::Signal::silence;
        else
            return false;
        return true;
    }

    bool saveShot (juce::Component& editor, const juce::File& folder, const juce::String& name)
    {
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream (image, stream);
    }

    /** A key given as "shift+question": modifier key names, then the key. */
    void pressKey (nerio::test::RealInput& input, const juce::String& text)
    {
        auto parts = juce::StringArray::fromTokens (text, "+", "");
        const auto keyName = parts[parts.size() - 1];
        parts.remove (parts.size() - 1);

        std::vector<unsigned long> modifiers;
        for (const auto& m : parts)
            modifiers.push_back (m.equalsIgnoreCase ("shift") ? XK_Shift_L : m.equalsIgnoreCase ("ctrl") ? XK_Control_L
                                                                                                         : XK_Alt_L);

        const auto keysym = XStringToKeysym (keyName.toRawUTF8());
        if (modifiers.empty())
            input.key (keysym);
        else
        {
            for (auto m : modifiers)
                input.keyDown (m);
            input.key (keysym);
            for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
                input.keyUp (*it);
        }
    }

    struct Options
    {
        juce::File out;
        int width = 1100, height = 740;
        SignalFeed::Signal signal = SignalFeed::Signal::noiseBursts;
        juce::String script = "wait 1500; shot editor";
        bool tooltips = false;
        juce::String latestVersion; // a stored update answer when not empty
        bool ownWindow = false;     // a top-level window of the editor's own
    };

    bool parseOptions (int argc, char** argv, Options& options)
    {
        for (int i = 1; i + 1 < argc; i += 2)
        {
            const juce::String name (argv[i]), value (juce::CharPointer_UTF8 (argv[i + 1]));
            if (name == "--out")
                options.out = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            else if (name == "--size")
            {
                options.width = value.upToFirstOccurrenceOf ("x", false, false).getIntValue();
                options.height = value.fromFirstOccurrenceOf ("x", false, false).getIntValue();
            }
            else if (name == "--signal")
            {
                if (! parseSignal (value, options.signal))
                    return false;
            }
            else if (name == "--script")
                options.script = value;
            else if (name == "--tooltips")
                options.tooltips = value == "on";
            else if (name == "--update")
                options.latestVersion = value;
            else if (name == "--window" && (value == "plugin" || value == "own"))
                options.ownWindow = value == "own";
            else
                return false;
        }
        return options.out != juce::File() && options.width > 0 && options.height > 0 && argc % 2 == 1;
    }

    /** The processor's editor in its window, as a host opens a plug-in's
        view; closed as a host closes it: the window first, then the editor. */
    struct OpenView
    {
        OpenView (NerioReverbAudioProcessor& p, const Options& options) : processor (p), editor (p.createEditorIfNeeded())
        {
            editor->setSize (options.width, options.height);
            if (options.ownWindow)
                ownWindow = std::make_unique<nerio::test::DesktopWindow> (*editor, editor->getBounds().withPosition (0, 0));
            else
                hostWindow = std::make_unique<nerio::test::PlugInHostWindow> (*editor, juce::Point<int> (0, 0));
        }

        ~OpenView()
        {
            hostWindow.reset();
            ownWindow.reset();
            processor.editorBeingDeleted (editor.get());
        }

        NerioReverbAudioProcessor& processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<nerio::test::PlugInHostWindow> hostWindow;
        std::unique_ptr<nerio::test::DesktopWindow> ownWindow;
    };

    /** Runs one command; false (with a message) stops the script. */
    bool runCommand (const juce::String& command, NerioReverbAudioProcessor& processor, std::unique_ptr<OpenView>& view, const Options& options, SignalFeed& feed, nerio::test::RealInput& input)
    {
        const auto words = juce::StringArray::fromTokens (command, " \t", "\"");
        const auto verb = words[0];
        // The editor's own commands need one open.
        auto* editor = view != nullptr ? view->editor.get() : nullptr;
        if (editor == nullptr && (verb == "shot" || verb == "click" || verb == "key" || verb == "size"))
            return fail ("no editor open for \"" + command + "\""), false;

        if (verb == "wait" && words.size() == 2)
            nerio::test::pumpMessages (words[1].getIntValue());
        else if (verb == "close" && words.size() == 1)
            view.reset();
        else if (verb == "open" && words.size() == 1)
        {
            if (view == nullptr)
                view = std::make_unique<OpenView> (processor, options);
        }
        else if (verb == "shot" && words.size() == 2)
            return saveShot (*editor, options.out, words[1]) || (fail ("cannot write " + words[1] + ".png"), false);
        else if (verb == "set" && words.size() == 3)
        {
            auto* parameter = processor.apvts.getParameter (words[1]);
            if (parameter == nullptr)
                return fail ("no parameter " + words[1]), false;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (words[2].getFloatValue()));
        }
        else if (verb == "program" && words.size() == 2)
            processor.setCurrentProgram (words[1].getIntValue());
        else if (verb == "click" && words.size() == 3)
            input.click (editor->localPointToGlobal (juce::Point<int> (words[1].getIntValue(), words[2].getIntValue())));
        else if (verb == "key" && words.size() == 2)
            pressKey (input, words[1]);
        else if (verb == "size" && words.size() == 3)
            editor->setSize (words[1].getIntValue(), words[2].getIntValue());
        else if (verb == "signal" && words.size() == 2)
        {
            SignalFeed::Signal signal;
            if (! parseSignal (words[1], signal))
                return fail ("unknown signal " + words[1]), false;
            feed.signal = signal;
        }
        else if (verb == "bpm" && words.size() == 2)
            feed.bpm = words[1].getDoubleValue();
        else
            return fail ("cannot read \"" + command + "\""), false;

        return true;
    }
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parseOptions (argc, argv, options))
    {
        fail ("usage: --out FOLDER [--size WxH] [--signal noise|sine|silence] [--script COMMANDS] [--tooltips on] [--update VERSION] [--window plugin|own]");
        return 2;
    }

    // Settings and presets in a home of the run's own, never the user's; and
    // no update check leaves the machine.
    const auto home = nerio::test::isolateUserFolders();
    ::setenv ("TESSAN_NO_UPDATE_CHECK", "1", 1);
    const nerio::test::BareXDisplay display;
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        options.out.createDirectory();
        const auto settings = loom5::ui::detail::SharedSettingsFile::getShared();
        loom5::ui::detail::writeSetting (settings, loom5::ui::detail::settingsKeys::showTooltips, options.tooltips);
        if (options.latestVersion.isNotEmpty())
        {
            // What a successful check leaves behind, as the checker stores it.
            const auto key = [] (const char* name)
            { return tessan::updates::Checker::settingsKeyFor (nerio::ui::UpdateNoticeHost::productCode, name); };
            loom5::ui::detail::writeSetting (settings, key ("latest"), options.latestVersion);
            loom5::ui::detail::writeSetting (settings, key ("checkedAt"), juce::String (juce::Time::currentTimeMillis()));
        }

        auto processor = std::make_unique<NerioReverbAudioProcessor>();
        {
            auto feed = std::make_unique<SignalFeed> (*processor);
            auto view = std::make_unique<OpenView> (*processor, options);
            {
                nerio::test::RealInput input;
                // The pointer waits in the screen's far corner, so no tooltip or
                // hover shows in a screenshot unless the script asks for one.
                input.moveTo ({ 10000, 10000 });

                for (const auto& command : scriptCommands (options.script))
                    if (! runCommand (command, *processor, view, options, *feed, input))
                    {
                        result = 1;
                        break;
                    }
            }
            view.reset();
            feed.reset();
        }
        processor.reset();
    }
    if (juce::String (home).startsWith ("/tmp/nerio-test-"))
        juce::File (home).deleteRecursively();
    return result;
}
