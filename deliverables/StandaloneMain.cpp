#include "deliverables/XDisplayCheck.h"

#include <juce_events/juce_events.h>

#include <cstdio>

// The framework's standalone wrapper defines it and creates its own application
// there; only the entry point around it is ours.
juce::JUCEApplicationBase* juce_CreateApplication();

// Where the X display cannot be opened, the framework's window system stays
// without one and its standalone window crashes while it is being made. The
// check runs before anything of the framework starts, so nothing is left half
// set up; past it, this does what the framework's own main() does.
extern "C" int main (int argc, char* argv[])
{
    if (const auto problem = nerio::standalone::describeUnreachableDisplay())
    {
        std::fprintf (stderr, "%s needs a graphical display: %s\n", NERIO_PRODUCT_NAME, problem->c_str());
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
