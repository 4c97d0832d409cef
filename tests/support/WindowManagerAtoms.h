#pragma once

#include <dlfcn.h>

namespace nerio::test
{
    /** A window manager creates these atoms when it starts; the framework only
        looks them up (and then writes and reads window properties with atom 0,
        which the server refuses), so on a bare virtual display they must exist
        before the framework opens its first window. They live as long as any
        client stays connected to the display. */
    inline constexpr const char* windowManagerAtoms[] { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "_NET_WM_NAME", "UTF8_STRING" };

    /** Interns the window-manager atoms on the display and stays connected
        while it exists, for test binaries that use the framework's windows.
        Loads Xlib at run time, as the framework does, so nothing has to link
        it. Does nothing when there is no display. */
    class WindowManagerAtomsOnDisplay
    {
    public:
        WindowManagerAtomsOnDisplay()
        {
            library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

            if (library == nullptr)
                return;

            const auto openDisplay = reinterpret_cast<void* (*) (const char*)> (::dlsym (library, "XOpenDisplay"));
            const auto internAtom = reinterpret_cast<unsigned long (*) (void*, const char*, int)> (::dlsym (library, "XInternAtom"));
            closeDisplay = reinterpret_cast<int (*) (void*)> (::dlsym (library, "XCloseDisplay"));

            if (openDisplay == nullptr || internAtom == nullptr || closeDisplay == nullptr)
                return;

            if ((display = openDisplay (nullptr)) != nullptr)
                for (const char* atom : windowManagerAtoms)
                    internAtom (display, atom, 0);
        }

        ~WindowManagerAtomsOnDisplay()
        {
            if (display != nullptr)
                closeDisplay (display);

            if (library != nullptr)
                ::dlclose (library);
        }

        WindowManagerAtomsOnDisplay (const WindowManagerAtomsOnDisplay&) = delete;
        WindowManagerAtomsOnDisplay& operator= (const WindowManagerAtomsOnDisplay&) = delete;

    private:
        void* library = nullptr;
        void* display = nullptr;
        int (*closeDisplay) (void*) = nullptr;
    };
} // namespace nerio::test
