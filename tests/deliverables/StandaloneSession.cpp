/*
 * Drives the standalone application on the test display the way a user would. The constructor
 * starts the application in the sandbox with the update check switched off and waits up to 60 s
 * for its main window. It then waits for the drawn editor to stop changing and gives the window
 * the keyboard focus. Input goes through xdotool, and editorArea turns editor coordinates into
 * window coordinates from the window's geometry, a fixed border and the design aspect ratio;
 * screenshots are read from the root window, and closeAndReadState closes the window as a window
 * manager would and loads the saved settings into a fresh processor.
 */
#include "StandaloneSession.h"

#include "core/Parameters.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <sys/wait.h>
#include <thread>

namespace nerio::test
{
    using namespace std::chrono_literals;

    namespace
    {
        // The main window is found by this exact title together with the application's process id.
        const std::string windowTitle = "Nerio Reverb";

        // The framework's document window around the editor, drawn by itself
        // on a display without a window manager: a resizable border on every
        // side, and above the editor its title bar and, while the input is
        // muted, a notice bar. The editor keeps its aspect ratio and sits at
        // the bottom.
        constexpr int windowBorder = 4;
        // The centre of the framework's "Options" button at the title bar's left.
        const juce::Point<int> optionsInWindow { 38, 15 };
    } // namespace

    StandaloneSession::StandaloneSession (const TempFolder& sandbox, const juce::File& outputFolder)
        : app (NERIO_STANDALONE_EXECUTABLE, sandbox.path, { "TESSAN_NO_UPDATE_CHECK=1" }),
          output (outputFolder),
          settingsFile (settingsFileOf (sandbox))
    {
        output.createDirectory();
        // A later session of the same scenario numbers its screenshots on.
        shots = output.getNumberOfChildFiles (juce::File::findFiles, "*.png");
        // Without a display or a window the constructor stops early, and nothing waits or takes
        // the focus.
        if (display.get() == nullptr)
            return;

        window = display.waitForWindow (windowTitle, app, 60s);
        if (window == 0)
            return;

        // Start-up ends with the device set-up and the editor's intro: wait
        // until the drawn window holds still (a slow machine takes longer).
        std::this_thread::sleep_for (500ms);
        const auto whole = juce::Rectangle<int> (0, 0, editorArea().getWidth(), editorArea().getHeight());
        auto last = brightness (capture(), whole);
        waitForScreen ([&] (const juce::Image& screen)
                       {
                           const auto now = brightness (screen, whole);
                           // Still means a mean brightness above 0.02, so not a blank frame, that
                           // moved by less than 0.002 since the previous capture about 100 ms
                           // earlier; the result is ignored, so a screen that never settles only
                           // costs the timeout.
                           const auto still = now > 0.02f && std::abs (now - last) < 0.002f;
                           last = now;
                           return still;
                       });
        // --sync makes xdotool wait until the window really has the focus.
        xdo ({ "windowfocus", "--sync", std::to_string (window) });
    }

    StandaloneSession::~StandaloneSession() = default;

    // The editor fills the width inside the 4-pixel borders, its height follows the design ratio,
    // and it sits on the bottom border: a window 808 wide whose ratio gives a 500-high editor puts
    // it at (4, windowHeight - 504), 800 wide.
    juce::Rectangle<int> StandaloneSession::editorArea() const
    {
        const auto geometry = display.geometryOf (window);
        const auto width = geometry.width - 2 * windowBorder;
        const auto height = (int) std::lround (width * (double) nerio::ui::EditorLayout::designHeight / nerio::ui::EditorLayout::designWidth);
        return { windowBorder, geometry.height - windowBorder - height, width, height };
    }

    bool StandaloneSession::isRunning()
    {
        return ! app.waitForExit (0ms).has_value();
    }

    juce::Point<int> StandaloneSession::windowSize() const
    {
        const auto geometry = display.geometryOf (window);
        return { geometry.width, geometry.height };
    }

    nerio::ui::EditorLayout StandaloneSession::layout() const
    {
        const auto area = editorArea();
        return nerio::ui::EditorLayout::compute (area.getWidth(), area.getHeight());
    }

    juce::Point<int> StandaloneSession::toWindow (juce::Point<int> editorPoint) const
    {
        return editorPoint + editorArea().getPosition();
    }

    // Runs xdotool with the given arguments; whether it succeeded is not checked.
    void StandaloneSession::xdo (std::vector<std::string> arguments)
    {
        arguments.insert (arguments.begin(), "xdotool");
        runProgram (arguments);
    }

    void StandaloneSession::moveTo (juce::Point<int> editorPoint)
    {
        const auto p = toWindow (editorPoint);
        // --window makes the coordinates relative to the window; the trailing sleep lets the
        // application see the move before the next command.
        xdo ({ "mousemove", "--window", std::to_string (window), std::to_string (p.x), std::to_string (p.y), "sleep", "0.1" });
    }

    void StandaloneSession::click (juce::Point<int> editorPoint, int clicks)
    {
        moveTo (editorPoint);
        xdo ({ "click", "--repeat", std::to_string (clicks), "--delay", "60", "1", "sleep", "0.25" });
    }

    void StandaloneSession::clickOptions()
    {
        // optionsInWindow is in window coordinates; subtracting the editor's position lets click
        // add it back, so an editor at (4, 60) gives (34, -45) and thus (38, 15) in the window.
        click (optionsInWindow - editorArea().getPosition());
    }

    void StandaloneSession::drag (juce::Point<int> from, juce::Point<int> to)
    {
        moveTo (from);
        xdo ({ "mousedown", "1", "sleep", "0.1" });
        // In steps, as a hand moves, so every control sees a drag and not a jump.
        for (int step = 1; step <= 8; ++step)
        {
            // Steps of an eighth in integer arithmetic: from (0, 0) to (80, 40) the first move
            // goes to (10, 5), and the eighth lands exactly on the target.
            const auto p = toWindow (from + (to - from) * step / 8);
            xdo ({ "mousemove", "--window", std::to_string (window), std::to_string (p.x), std::to_string (p.y), "sleep", "0.03" });
        }
        xdo ({ "mouseup", "1", "sleep", "0.25" });
    }

    void StandaloneSession::key (const std::string& names)
    {
        xdo ({ "key", "--delay", "40", names });
        std::this_thread::sleep_for (200ms);
    }

    void StandaloneSession::type (const std::string& text)
    {
        xdo ({ "type", "--delay", "40", text });
        std::this_thread::sleep_for (200ms);
    }

    void StandaloneSession::resizeEditor (int width, int height)
    {
        // To the top left corner first: a screenshot takes only a window
        // that lies wholly on the screen.
        const auto chrome = display.geometryOf (window).height - editorArea().getHeight();
        xdo ({ "windowmove", "--sync", std::to_string (window), "0", "0" });
        // chrome is the window height the editor does not take, measured before the move, so the
        // window is made the requested editor size plus both side borders and that chrome.
        xdo ({ "windowsize", std::to_string (window), std::to_string (width + 2 * windowBorder),
               std::to_string (height + chrome) });
    }

    juce::Image StandaloneSession::capture() const
    {
        // From the screen, so menus and dialogs over the window are in the
        // picture; only the part on the screen, as X refuses to read the rest.
        auto geometry = display.geometryOf (window);
        const auto screen = DefaultScreen (display.get());
        // Clipped to the screen's right and bottom edges; a window that starts left of or above
        // the screen gives an image of at least 1 by 1 that is not filled from the screen.
        geometry.width = std::min (geometry.width, DisplayWidth (display.get(), screen) - geometry.x);
        geometry.height = std::min (geometry.height, DisplayHeight (display.get(), screen) - geometry.y);
        juce::Image image (juce::Image::RGB, std::max (1, geometry.width), std::max (1, geometry.height), false);
        if (geometry.x < 0 || geometry.y < 0 || geometry.width <= 0 || geometry.height <= 0)
            return image;

        if (auto* x = ::XGetImage (display.get(), RootWindow (display.get(), screen), geometry.x, geometry.y,
                                   (unsigned) geometry.width, (unsigned) geometry.height, AllPlanes, ZPixmap))
        {
            // Each X pixel is taken as RGB in its low 24 bits, with the alpha byte forced to
            // opaque.
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < geometry.height; ++y)
                for (int px = 0; px < geometry.width; ++px)
                    pixels.setPixelColour (px, y, juce::Colour ((juce::uint32) (XGetPixel (x, px, y) | 0xff000000u)));
            XDestroyImage (x);
        }
        return image;
    }

    juce::Image StandaloneSession::shot (const std::string& name)
    {
        std::this_thread::sleep_for (300ms);
        auto image = capture();

        // Names count on from the shots already there: with three PNG files present, shot
        // ("cathedral") writes 04-cathedral.png; a file of that name is deleted first because
        // juce::FileOutputStream appends to an existing file.
        const auto file = output.getChildFile (juce::String (++shots).paddedLeft ('0', 2) + "-" + juce::String (name) + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        if (stream.openedOk())
            png.writeImageToStream (image, stream);
        return image;
    }

    bool StandaloneSession::waitForScreen (const std::function<bool (const juce::Image&)>& condition,
                                           std::chrono::milliseconds timeout) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // The condition is always tried once; the deadline is checked only after it fails, and
        // then it retries every 100 ms.
        while (! condition (capture()))
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (100ms);
        }
        return true;
    }

    bool StandaloneSession::waitForWindow (const std::string& name, bool shown, std::chrono::milliseconds timeout) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // shown true waits for the window to appear, false waits for it to go; the 200 ms settle
        // only follows success.
        while ((display.findWindow (name, app.id()) != 0) != shown)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (50ms);
        }
        // Its first paint, or the repaint of what it covered.
        std::this_thread::sleep_for (200ms);
        return true;
    }

    void StandaloneSession::clickInWindow (const std::string& name, float relativeX, float relativeY)
    {
        const auto target = display.findWindow (name, app.id());
        if (target == 0)
            return;
        const auto geometry = display.geometryOf (target);
        // Relative to the window's size and screen position, since this mousemove has no --window:
        // a 200 by 100 menu at (100, 200) with 0.5 and 0.88 gets the click at (200, 288).
        const auto x = geometry.x + (int) std::lround (relativeX * geometry.width);
        const auto y = geometry.y + (int) std::lround (relativeY * geometry.height);
        xdo ({ "mousemove", std::to_string (x), std::to_string (y), "sleep", "0.1" });
        xdo ({ "click", "1", "sleep", "0.25" });
    }

    float StandaloneSession::brightness (const juce::Image& image, juce::Rectangle<int> area) const
    {
        // area is in editor coordinates and the image is the window's capture, so it is moved by
        // the editor's place before clipping.
        const auto inWindow = (area + editorArea().getPosition()).getIntersection (image.getBounds());
        if (inWindow.isEmpty())
            return 0.0f;

        double sum = 0.0;
        for (int y = inWindow.getY(); y < inWindow.getBottom(); ++y)
            for (int x = inWindow.getX(); x < inWindow.getRight(); ++x)
                sum += image.getPixelAt (x, y).getPerceivedBrightness();
        // The mean perceived brightness, between 0 and 1.
        return (float) (sum / ((double) inWindow.getWidth() * inWindow.getHeight()));
    }

    std::unique_ptr<NerioReverbAudioProcessor> StandaloneSession::closeAndReadState()
    {
        if (window == 0)
            return nullptr;
        display.askToClose (window);
        const auto status = app.waitForExit (30s);
        // window is reset so that a second call returns null instead of closing again.
        window = 0;
        // Only a normal exit with code 0 counts; a crash, a kill or a 30 s timeout gives null.
        if (! status.has_value() || ! WIFEXITED (*status) || WEXITSTATUS (*status) != 0)
            return nullptr;
        return readSavedState (settingsFile);
    }

    juce::File StandaloneSession::settingsFileOf (const TempFolder& sandbox)
    {
        // The same place as XDG_CONFIG_HOME, which Application sets to home/.config in the
        // sandbox.
        return juce::File (juce::String (sandbox.path.string())).getChildFile ("home/.config/Nerio Reverb.settings");
    }

    std::unique_ptr<NerioReverbAudioProcessor> StandaloneSession::readSavedState (const juce::File& file)
    {
        const auto xml = juce::XmlDocument::parse (file);
        if (xml == nullptr)
            return nullptr;

        juce::MemoryBlock blob;
        // Of the VALUE children named filterState the last one wins; its val attribute is decoded
        // from base64.
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "filterState")
                blob.fromBase64Encoding (value->getStringAttribute ("val"));
        if (blob.getSize() == 0)
            return nullptr;

        auto processor = std::make_unique<NerioReverbAudioProcessor>();
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
        return processor;
    }

    float StandaloneSession::plain (NerioReverbAudioProcessor& processor, const juce::String& id)
    {
        // The unnormalised value the tree holds, such as a choice's index.
        return processor.apvts.getRawParameterValue (id)->load();
    }
} // namespace nerio::test
