/*
 * Carries the result of every preset operation as a plain value: a numeric code and one sentence
 * for the user. Callers test succeeded() or failed(), which read only the code, and pass the
 * message to the interface unchanged. The codes namespace gives each kind of failure its number,
 * and the messages namespace holds every sentence, so a failure is built from one code and one of
 * these texts through failure(). nameTaken is the only message built from input, quoting the
 * existing preset name.
 */
#pragma once

#include <string>
#include <utility>

namespace tessan::presets
{
    /** The result of every preset operation: code 0 and no message on success,
        otherwise a code and one finished sentence the interface shows unchanged.
        Expected failures travel this way, never as exceptions. */
    struct Outcome
    {
        /* Zero means success; succeeded() and failed() read only this field, so every failure
           needs a nonzero code. */
        int code = 0;
        /* Empty on success; on failure a complete sentence, shown as it is. */
        std::string message;

        /* Value-initialised, which gives code 0 and an empty message. */
        static Outcome success() { return {}; }
        static Outcome failure (int failureCode, std::string text) { return { failureCode, std::move (text) }; }

        bool succeeded() const noexcept { return code == 0; }
        bool failed() const noexcept { return code != 0; }
    };

    /** Outcome codes. Only nameTaken changes what a caller does (the save
        dialog then offers to replace); the others only carry their message. */
    namespace codes
    {
        /* Matches Outcome's default code, so success() and codes::ok agree. */
        constexpr int ok = 0;
        constexpr int badName = 1;
        constexpr int noFolder = 2;
        constexpr int fileOperationFailed = 3;
        constexpr int readFailed = 4;
        constexpr int fileMissing = 5;
        constexpr int notOurs = 6;
        constexpr int tooLarge = 7;
        constexpr int damaged = 8;
        constexpr int otherProduct = 9;
        constexpr int newerVersion = 10;
        constexpr int nameTaken = 11;
        constexpr int wrongThread = 13;
    }

    /** Every sentence an outcome can carry, written once. */
    namespace messages
    {
        inline const std::string needsName { "A preset needs a name." };
        inline const std::string nameTooLong { "Preset names can be up to 64 characters." };
        inline const std::string controlCharacters { "Preset names cannot contain control characters." };
        inline const std::string invalidText { "That name is not valid text." };
        inline const std::string onlyDots { "Please use letters or numbers in the name." };
        inline const std::string untrimmed { "The name must be trimmed before saving." };
        inline const std::string unusableFileName { "That name cannot be used as a file name." };
        inline const std::string noFolder { "Could not find a place to keep presets." };
        inline const std::string writeFailed { "Could not write the preset. Check the presets folder and free space." };
        inline const std::string renameFailed { "Could not rename the preset." };
        inline const std::string deleteFailed { "Could not delete the preset." };
        inline const std::string readFailed { "Could not read the preset." };
        inline const std::string fileMissing { "The preset file is missing." };
        inline const std::string notOurs { "That is not one of this plugin's presets." };
        inline const std::string fileTooLarge { "That file is too large to be a preset." };
        inline const std::string presetTooLarge { "The preset is too large to save." };
        inline const std::string tooManySettings { "Too many settings to save." };
        /* Ends in ": " because the writer appends the extra's key, e.g. "An extra could not be
           saved: tone". */
        inline const std::string extraNotSaved { "An extra could not be saved: " };
        inline const std::string damaged { "The preset file is damaged." };
        inline const std::string notAPreset { "This is not a Tessan preset." };
        inline const std::string badProductCode { "Bad product code." };
        /* Also a prefix: the writer appends the parameter id that failed. */
        inline const std::string parameterNotSaved { "A parameter could not be saved: " };
        inline const std::string otherProduct { "This preset belongs to a different plugin." };
        inline const std::string newerVersion { "This preset was saved by a newer version of the plugin." };
        inline const std::string wrongThread { "Presets must be loaded from the plugin window." };

        /** "A preset called "<name>" already exists." */
        inline std::string nameTaken (const std::string& existingName)
        {
            /* The name is quoted as given, with no escaping; for "Warm Hall" the text is: A preset
               called "Warm Hall" already exists. */
            return "A preset called \"" + existingName + "\" already exists.";
        }
    }
}
