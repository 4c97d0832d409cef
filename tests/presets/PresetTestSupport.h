#pragma once

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nerio::test
{
    /** A fresh, empty folder inside the isolated test home, removed afterwards. */
    class TemporaryFolder
    {
    public:
        TemporaryFolder()
        {
            std::string pattern = isolateUserFolders() + "/case-XXXXXX";
            path = ::mkdtemp (pattern.data());
        }

        ~TemporaryFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all (path, ignored);
        }

        std::string operator/ (const std::string& name) const { return path + "/" + name; }

        std::string path;
    };

    inline void writeBytes (const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories (std::filesystem::path (path).parent_path());
        std::ofstream out (path, std::ios::binary | std::ios::trunc);
        out.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
    }

    /** The file's bytes, or nothing when it cannot be opened. */
    inline std::optional<std::string> readBytes (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);

        if (! in)
            return std::nullopt;

        return std::string (std::istreambuf_iterator<char> (in), {});
    }

    /** The names in a folder, sorted. */
    inline std::vector<std::string> folderContents (const std::string& folder)
    {
        std::vector<std::string> names;
        std::error_code error;

        for (const auto& entry : std::filesystem::directory_iterator (folder, error))
            names.push_back (entry.path().filename().string());

        std::sort (names.begin(), names.end());
        return names;
    }

    /** Sets (or, with nullptr, unsets) an environment variable for one scope. */
    class ScopedEnvironment
    {
    public:
        ScopedEnvironment (const char* variableName, const char* value) : name (variableName)
        {
            if (const char* old = std::getenv (name))
                previous = old;

            if (value != nullptr)
                ::setenv (name, value, 1);
            else
                ::unsetenv (name);
        }

        ~ScopedEnvironment()
        {
            if (previous)
                ::setenv (name, previous->c_str(), 1);
            else
                ::unsetenv (name);
        }

    private:
        const char* name;
        std::optional<std::string> previous;
    };

    /** 64-bit FNV-1a written out from its definition, independently of the
        product's code, with the product's offset basis. */
    inline std::uint64_t referenceFnv1a (const std::string& bytes)
    {
        std::uint64_t hash = 0x5453505245534554ull;

        for (unsigned char byte : bytes)
        {
            hash ^= byte;
            hash *= 1099511628211ull;
        }

        return hash;
    }

    /** A complete preset file around body (every line before the end line). */
    inline std::string withEndLine (const std::string& body)
    {
        char end[32];
        std::snprintf (end, sizeof (end), "end %016llx\n", static_cast<unsigned long long> (referenceFnv1a (body)));
        return body + end;
    }

    /** A stand-in xdg-open, first on PATH for its lifetime, that records the
        number of its arguments and each argument on a line of its own. */
    class StandInOpener
    {
    public:
        StandInOpener()
        {
            writeBytes (bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record + ".part\" && mv \"" + record + ".part\" \"" + record + "\"\n");
            std::filesystem::permissions (bin / "xdg-open", std::filesystem::perms::owner_all);
        }

        /** What the opener recorded, waiting up to five seconds for it to run. */
        std::optional<std::string> waitForArguments() const
        {
            std::optional<std::string> seen;

            for (int i = 0; i < 500 && ! seen; ++i)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
                seen = readBytes (record);
            }

            return seen;
        }

    private:
        TemporaryFolder bin;
        std::string record = bin / "arguments";
        ScopedEnvironment path { "PATH", (bin.path + ":/usr/bin:/bin").c_str() };
    };
}
