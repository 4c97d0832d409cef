/*
 * Keeps the traps as a stack linked through outer, with innermost naming the newest, and one
 * shared handler serves them all. Construction installs that handler and keeps the one it
 * replaced; destruction syncs, pops the trap and restores that handler, so traps must end in
 * reverse order of their making.
 */
#include "support/XErrorTrap.h"

#include <X11/Xlib.h>

namespace nerio::test
{
    namespace
    {
        XErrorTrap* innermost = nullptr;
    } // namespace

    struct XErrorTrapHandler
    {
        static int handle (::Display* d, ::XErrorEvent* event)
        {
            // Walks newest first, so among traps on the same display the innermost one counts the
            // error; returning 0 lets the program go on.
            for (auto* trap = innermost; trap != nullptr; trap = trap->outer)
                if (trap->display == d)
                {
                    ++trap->failures;
                    return 0;
                }

            // Another connection's error goes where it went before the first trap.
            auto* first = innermost;
            while (first != nullptr && first->outer != nullptr)
                first = first->outer;
            if (first == nullptr)
                return 0;
            return reinterpret_cast<XErrorHandler> (first->previousHandler) (d, event);
        }
    };

    XErrorTrap::XErrorTrap (::_XDisplay* d) : display (d), outer (innermost)
    {
        previousHandler = reinterpret_cast<void (*)()> (::XSetErrorHandler (&XErrorTrapHandler::handle));
        innermost = this;
    }

    XErrorTrap::~XErrorTrap()
    {
        if (display != nullptr)
            ::XSync (display, False);
        innermost = outer;
        ::XSetErrorHandler (reinterpret_cast<XErrorHandler> (previousHandler));
    }

    bool XErrorTrap::anyFailed()
    {
        if (display != nullptr)
            ::XSync (display, False);
        return failures > 0;
    }
} // namespace nerio::test
