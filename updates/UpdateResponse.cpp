#include "updates/UpdateResponse.h"

namespace tessan::updates
{
    const char* platformName()
    {
#if JUCE_WINDOWS
        return "win";
#elif JUCE_MAC
        return "mac";
#else
        return "linux";
#endif
    }

    const char* platformVersionMember()
    {
#if JUCE_WINDOWS
        return "winVersion";
#elif JUCE_MAC
        return "macVersion";
#else
        return "linuxVersion";
#endif
    }

    bool exceedsJsonNesting (const juce::String& text, int maxDepth)
    {
        int depth = 0;
        bool inString = false;
        bool escaped = false;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (inString)
            {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
            }
            else if (c == '"')
            {
                inString = true;
            }
            else if (c == '[' || c == '{')
            {
                if (++depth > maxDepth)
                    return true;
            }
            else if (c == ']' || c == '}')
            {
                depth = juce::jmax (0, depth - 1);
            }
        }

        return false;
    }

    UpdateInfo parseUpdateResponse (const juce::String& body,
                                    const juce::String& productCode,
                                    const juce::String& currentVersion)
    {
        UpdateInfo info;
        info.productCode = productCode;
        info.currentVersion = currentVersion;

        if (exceedsJsonNesting (body, maxJsonNesting))
            return info;

        const auto answer = juce::JSON::parse (body);
        const auto* object = answer.getDynamicObject();

        if (! answer.isObject() || object == nullptr)
            return info;

        // A blank "latest" still counts as given: the fallbacks are only for
        // an empty one, and the blank is then trimmed to nothing.
        auto version = object->getProperty ("latest").toString();

        if (version.isEmpty())
            version = object->getProperty (platformVersionMember()).toString();

        if (version.isEmpty())
            version = object->getProperty ("version").toString();

        info.latestVersion = version.trim();
        info.pageUrl = object->getProperty ("page").toString().trim();

        if (const auto* downloads = object->getProperty ("download").getDynamicObject())
            info.downloadUrl = downloads->getProperty (platformName()).toString().trim();

        return info;
    }
} // namespace tessan::updates
