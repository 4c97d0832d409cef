#pragma once

#include "presets/Preset.h"

#include <functional>
#include <string>
#include <vector>

namespace juce { class AudioProcessor; }

namespace tessan::presets
{
    /** What a product hands to the preset library: the processor whose
        parameters are stored, the product's identity and optional hooks. Every
        empty callback is skipped. Built by the product, then moved into the
        menu that keeps it; never shared. */
    struct Adapter
    {
        juce::AudioProcessor& processor;

        /** 1 to 16 bytes of - 0-9 A-Z _ a-z; written into every file and required of every file read. */
        std::string productCode;

        /** Name of the product's preset sub-folder. */
        std::string productName;

        /** Parameter identifiers that are never stored and never loaded. */
        std::vector<std::string> excludedParameterIds;

        /** Called once per load after all checks passed, before the first parameter is set. */
        std::function<void()> beforeLoad;

        /** Called once per load after the parameters were set and the extras read. */
        std::function<void()> afterLoad;

        /** True keeps that parameter's current value during a load. */
        std::function<bool (const std::string& id)> skipParameterOnLoad;

        /** May append extras to a preset that is being captured for saving. */
        std::function<void (Preset&)> writeExtras;

        /** Consumes the extras of a preset that is being loaded. */
        std::function<void (const Preset&)> readExtras;

        /** When not empty, the complete ordered list of preset folders, used in place of the standard folder. */
        std::vector<std::string> folderOverrides;
    };
}
