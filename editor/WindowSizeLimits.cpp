#include "editor/WindowSizeLimits.h"

#include "editor/WindowSizeHints.h"

#include <cmath>

namespace nerio::ui
{
    WindowSizeLimits::WindowSizeLimits (juce::AudioProcessorEditor& e) : editor (e)
    {
        editor.addComponentListener (this);
    }

    WindowSizeLimits::~WindowSizeLimits()
    {
        stopTimer();
        if (window != nullptr && window != &editor)
            window->removeComponentListener (this);
        editor.removeComponentListener (this);
    }

    void WindowSizeLimits::componentParentHierarchyChanged (juce::Component&)
    {
        // Also when the window gets or loses its place on the desktop.
        followWindow();
        update();
    }

    void WindowSizeLimits::componentMovedOrResized (juce::Component& moved, bool wasMoved, bool wasResized)
    {
        if (&moved == &editor && wasResized && window != &editor)
            answerSizeOutsideLimits();
        // The editor's own size changes nothing; its window's place and size may.
        if (&moved == window && (window != &editor || wasMoved))
            update();
    }

    void WindowSizeLimits::componentVisibilityChanged (juce::Component& changed)
    {
        // The framework's first paint of a window sets its bounds once more
        // and with them its size hints, without a move or resize to tell of
        // it. That paint is due on the next repaint tick: the hints follow it.
        if (&changed == window && window->isVisible())
            startTimer (100);
    }

    void WindowSizeLimits::answerSizeOutsideLimits()
    {
        const juce::Point<int> size (editor.getWidth(), editor.getHeight());
        const auto within = size.x >= limits.minimum.x && size.y >= limits.minimum.y && size.x <= limits.maximum.x && size.y <= limits.maximum.y;
        if (within || size == answeredSize)
        {
            // A size of the user's choosing ends the host's insisting; the
            // answer itself does not.
            if (within && ! answering)
                answeredSize = {};
            return;
        }
        answeredSize = size;
        // After the host's own resize has finished: the framework's wrapper
        // passes the editor's new size on to the host only from then on.
        juce::MessageManager::callAsync ([alive = juce::Component::SafePointer<juce::Component> (&editor), this]
                                         {
                                             if (alive == nullptr || editor.getConstrainer() == nullptr)
                                                 return;
                                             const juce::ScopedValueSetter<bool> answer (answering, true);
                                             editor.setBoundsConstrained (editor.getBounds()); });
    }

    void WindowSizeLimits::timerCallback()
    {
        stopTimer();
        update();
    }

    void WindowSizeLimits::componentBeingDeleted (juce::Component& deleted)
    {
        if (&deleted == window && window != &editor)
        {
            window->removeComponentListener (this);
            window = nullptr;
        }
    }

    void WindowSizeLimits::followWindow()
    {
        auto* top = editor.getTopLevelComponent();
        if (top == window)
            return;
        if (window != nullptr && window != &editor)
            window->removeComponentListener (this);
        window = top;
        if (window != &editor)
            window->addComponentListener (this);
    }

    void WindowSizeLimits::update()
    {
        if (updating || window == nullptr || editor.getWidth() <= 0 || editor.getHeight() <= 0)
            return;
        auto* peer = window->isOnDesktop() ? window->getPeer() : nullptr;
        if (peer == nullptr)
            return; // off the screen the design limits stay
        const juce::ScopedValueSetter<bool> guard (updating, true);

        // The window's own drawing around the editor: title bar, a notice bar,
        // resizable borders. Both kinds of window are measured from where the
        // editor sits in them, since their size follows the editor's only
        // after it changed. The framework's own from its content component
        // and content border: a new content (the standalone's reset makes a
        // new editor) is added to the window before the window places it and
        // takes its size. A host's as wide on the right and bottom as on the
        // left and top.
        auto* frameWindow = dynamic_cast<juce::ResizableWindow*> (window);
        auto* content = frameWindow != nullptr ? frameWindow->getContentComponent() : nullptr;
        auto editorArea = window == &editor ? editor.getLocalBounds() : window->getLocalArea (&editor, editor.getLocalBounds());
        auto windowSize = editorArea.getBottomRight() + editorArea.getPosition();
        if (content != nullptr && (content == &editor || content->isParentOf (&editor)))
        {
            const auto border = frameWindow->getContentComponentBorder();
            editorArea = content->getLocalArea (&editor, editor.getLocalBounds()).translated (border.getLeft(), border.getTop());
            windowSize = { content->getWidth() + border.getLeftAndRight(), content->getHeight() + border.getTopAndBottom() };
        }
        const auto knownFrame = peer->getFrameSizeIfPresent();
        const auto frame = knownFrame ? *knownFrame : juce::BorderSize<int>();
        const auto chrome = EditorSizeLimits::chromeAround (editorArea, windowSize, frame, frameWindow == nullptr);
        // A host may scale the editor inside its window.
        const auto scale = editorArea.getWidth() / (double) editor.getWidth();

        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
        if (display == nullptr)
            return;
        const auto next = EditorSizeLimits::forRoom ((int) std::floor ((display->userArea.getWidth() - chrome.getLeftAndRight()) / scale),
                                                     (int) std::floor ((display->userArea.getHeight() - chrome.getTopAndBottom()) / scale));

        const juce::Component::SafePointer<juce::Component> alive (&editor);
        if (next != limits)
        {
            limits = next;
            if (auto* constrainer = editor.getConstrainer())
            {
                constrainer->setSizeLimits (limits.minimum.x, limits.minimum.y, limits.maximum.x, limits.maximum.y);
                if (editor.getWidth() > limits.maximum.x || editor.getHeight() > limits.maximum.y)
                    editor.setBoundsConstrained (editor.getBounds());
            }
        }

        // After the window has followed the editor: the hints go out last.
        if (alive != nullptr && frameWindow != nullptr && window == frameWindow && ! frameWindow->isUsingNativeTitleBar())
            tellWindowManager (*frameWindow, EditorSizeLimits::chromeAround (editorArea, windowSize, {}, false), scale);
    }

    void WindowSizeLimits::tellWindowManager (juce::ResizableWindow& frameWindow, juce::BorderSize<int> windowChrome, double scale)
    {
        auto* peer = frameWindow.getPeer();
        if (peer == nullptr || ! frameWindow.isResizable())
            return;
        const auto fixed = juce::Point<int> (windowChrome.getLeftAndRight(), windowChrome.getTopAndBottom());
        const auto inWindow = [&] (juce::Point<int> editorSize)
        { return fixed + juce::Point<int> (juce::roundToInt (editorSize.x * scale), juce::roundToInt (editorSize.y * scale)); };

        setWindowSizeHints (*peer, { inWindow (limits.minimum), inWindow (limits.maximum), fixed, { EditorSizeLimits::aspectWidth, EditorSizeLimits::aspectHeight } });
    }
} // namespace nerio::ui
