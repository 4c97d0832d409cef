/*
 * Builds the preset adapter for this processor: bypass is listed as excluded, and a skip rule
 * passes over the mix parameter on load while the mix lock is on.
 */
#include "core/NerioReverbAudioProcessor.h"
#include "core/Parameters.h"

tessan::presets::Adapter NerioReverbAudioProcessor::makeUserPresetAdapter()
{
    return {
        .processor = *this,
        .productCode = NERIO_PLUGIN_CODE,
        .productName = NERIO_PRODUCT_NAME,
        .excludedParameterIds = { ParameterIds::bypass.toStdString() },
        .beforeLoad = {},
        .afterLoad = {},
        .skipParameterOnLoad = [this] (const std::string& id)
        {
            // Read when asked, so switching the lock applies to the next load.
            return mixLock.load() && id == ParameterIds::mix.toStdString();
        },
        .writeExtras = {},
        .readExtras = {},
        .folderOverrides = {},
    };
}
