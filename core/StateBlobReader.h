#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/** Limits on a state blob handed in by a host. A real state is three levels
    deep and under 3 KB; the limits leave room for growth while keeping a
    hostile blob from costing time or stack. */
namespace StateBlobLimits
{
    /** Longest XML text that is parsed, in bytes. */
    constexpr std::size_t maxTextBytes = 64 * 1024;

    /** Deepest element nesting that is parsed. */
    constexpr int maxDepth = 8;
}

/** Reads the framework's wrapped-XML state blob ("VC2!", 32-bit text length,
    UTF-8 text) the way the framework does, but refuses before parsing a text
    longer than StateBlobLimits::maxTextBytes, nested deeper than
    StateBlobLimits::maxDepth, or holding anything the framework's parser could
    take further than a plain document: a DTD, an entity other than the five
    predefined ones and numeric references, a tag that is not a plain name with
    quoted attributes. Returns nullptr for anything refused or unparsable.
    Any thread; allocates. */
std::unique_ptr<juce::XmlElement> readStateBlobXml (const void* data, int sizeInBytes);
