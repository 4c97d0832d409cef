#pragma once

#include <string>
#include <vector>

namespace tessan::presets
{
    /** One stored parameter: its identifier and its normalised value (0 to 1 as
        the parameter reports it), kept bit for bit. */
    struct ParameterValue
    {
        std::string id;
        float value = 0.0f;
    };

    /** A product-defined key and an arbitrary byte string stored beside the
        parameters. */
    struct Extra
    {
        std::string key;
        std::string value;
    };

    /** The in-memory form of one preset file. */
    struct Preset
    {
        std::string product;
        std::string name;
        std::vector<ParameterValue> parameters;
        std::vector<Extra> extras;
    };

    /** One user preset found on disk: the name its file carries and the file's
        full path (UTF-8). */
    struct Entry
    {
        std::string name;
        std::string path;
    };
}
