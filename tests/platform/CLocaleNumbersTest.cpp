#include "platform/CLocaleNumbers.h"
#include "presets/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

using nerio::test::TemporaryFolder;
using tessan::platform::strtodC;

namespace
{
    /** Builds a German (decimal comma) locale into folder and makes it the
        process's numeric locale for the test's lifetime, the way a host might;
        false when the system's locale sources are missing. */
    class DecimalCommaLocale
    {
    public:
        explicit DecimalCommaLocale (const std::string& folder)
        {
            const std::string target = folder + "/de_DE.UTF-8";
            const char* argv[] { "localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr };
            pid_t pid = 0;

            if (::posix_spawnp (&pid, "localedef", nullptr, nullptr, const_cast<char**> (argv), environ) != 0)
                return;

            int status = 0;
            ::waitpid (pid, &status, 0);

            if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
                return;

            ::setenv ("LOCPATH", folder.c_str(), 1);
            active = std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        }

        ~DecimalCommaLocale()
        {
            std::setlocale (LC_NUMERIC, "C");
            ::unsetenv ("LOCPATH");
        }

        bool active = false;
    };
} // namespace

TEST (CLocaleNumbers, ReadsAFullStopWhateverTheProcessLocale)
{
    TemporaryFolder folder;
    const DecimalCommaLocale german (folder.path);

    if (! german.active)
        GTEST_SKIP() << "no decimal-comma locale could be built here";

    // The process really reads numbers the German way now...
    EXPECT_EQ (std::strtod ("1.5", nullptr), 1.0);

    // ...and this does not.
    struct Case
    {
        const char* text;
        double value;
        std::size_t consumed;
    };
    const Case cases[] { { "1.5", 1.5, 3 }, { "-0.25dB", -0.25, 5 }, { "1,5", 1.0, 1 }, { "  2e3", 2000.0, 5 }, { "x", 0.0, 0 } };

    for (const auto& c : cases)
    {
        char* end = nullptr;
        EXPECT_EQ (strtodC (c.text, &end), c.value) << c.text;
        EXPECT_EQ (static_cast<std::size_t> (end - c.text), c.consumed) << c.text;
    }

    errno = 0;
    strtodC ("1e999", nullptr);
    EXPECT_EQ (errno, ERANGE);
}
