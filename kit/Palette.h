#pragma once

#include <juce_graphics/juce_graphics.h>

/** The kit's fixed colours, shared by every kit control and the editor. Looks
    only draw with them; nothing else writes a colour value twice. */
namespace loom5::glass::palette
{
    inline const juce::Colour window { 0xff050608 };
    inline const juce::Colour brightText { 0xfff2f5f8 };
    inline const juce::Colour text { 0xffc4cad3 };
    inline const juce::Colour dimText { 0xff79818c };
    inline const juce::Colour field { 0xff1b1f26 };
    inline const juce::Colour rim { 0xff272c35 };
    inline const juce::Colour darkText { 0xff0b0d11 };
    inline const juce::Colour bodyTop { 0xff242933 };
    inline const juce::Colour tick { 0xff4e555f };
    inline const juce::Colour track { 0xff10141a };
} // namespace loom5::glass::palette
