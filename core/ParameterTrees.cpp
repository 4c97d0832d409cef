/*
 * Builds clean parameter trees from saved XML or from the live values, and applies them to the
 * parameter tree state. The constructor collects every ranged parameter that has a raw value
 * pointer and sorts them by identifier. That order is the index shared by the entries, the values
 * vector and the children makeTree writes. Every stored value passes through cleanValue, so the
 * trees from fromSaved and fromLiveValues need no further checks in makeLive.
 */
#include "core/ParameterTrees.h"
#include "core/PlainValue.h"
#include "platform/CLocaleNumbers.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
    const juce::Identifier parameterType { "PARAM" };
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    /** A value written as a number, read the same whatever the process locale.
        Anything else, "nan" and "inf" included, is no value. */
    std::optional<double> finiteNumber (const juce::String& text)
    {
        // The text is trimmed first, so surrounding whitespace is accepted; strtodC parses in the
        // C locale, so "1.5" reads the same under a comma-decimal locale.
        const auto utf8 = text.trim().toStdString();
        char* end = nullptr;
        const auto value = tessan::platform::strtodC (utf8.c_str(), &end);

        // The whole trimmed text must be consumed, so "2.0x" stops short of the end and is
        // rejected.
        if (utf8.empty() || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }
}

ParameterTrees::ParameterTrees (juce::AudioProcessorValueTreeState& tree)
    : state (tree)
{
    // Parameters that are not ranged, or that the tree has no raw value for, get no entry and
    // appear in no tree.
    for (auto* parameter : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (auto* raw = tree.getRawParameterValue (ranged->getParameterID()))
                entries.push_back ({ ranged, raw });

    // The parameter tree writes its children in identifier order; so do these
    // trees, and a saved state reads as it always has.
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
    {
        return a.parameter->getParameterID().compare (b.parameter->getParameterID()) < 0;
    });
}

float ParameterTrees::cleanValue (const juce::RangedAudioParameter& parameter, double value)
{
    return stablePlainValue (parameter.getNormalisableRange(), value);
}

float ParameterTrees::liveValue (const Entry& entry) const
{
    const auto raw = entry.raw->load();
    const auto& parameter = *entry.parameter;
    // A NaN or infinite raw value falls back to the default, converted from normalised to real,
    // before cleaning.
    return cleanValue (parameter, std::isfinite (raw) ? raw : parameter.convertFrom0to1 (parameter.getDefaultValue()));
}

juce::ValueTree ParameterTrees::makeTree (const std::vector<float>& values) const
{
    // The root takes the parameter tree's own type, the type setStateInformation checks saved
    // elements against.
    juce::ValueTree tree (state.state.getType());

    for (size_t i = 0; i < entries.size(); ++i)
    {
        juce::ValueTree child (parameterType);
        child.setProperty (idProperty, entries[i].parameter->getParameterID(), nullptr);
        child.setProperty (valueProperty, values[i], nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

juce::ValueTree ParameterTrees::fromSaved (const juce::XmlElement& parameters) const
{
    // One optional per entry, in entry order; an empty one means no usable child has been seen
    // yet.
    std::vector<std::optional<float>> found (entries.size());

    for (const auto* child : parameters.getChildIterator())
    {
        if (child->getTagName() != parameterType.toString())
            continue;

        const auto id = child->getStringAttribute (idProperty);
        const auto entry = std::find_if (entries.begin(), entries.end(), [&id] (const Entry& e)
        {
            return e.parameter->getParameterID() == id;
        });

        if (entry == entries.end())
            continue;

        auto& slot = found[static_cast<size_t> (entry - entries.begin())];
        // The first usable child wins. A child whose value is not a finite number leaves the slot
        // empty, so a later duplicate can still fill it.
        if (slot.has_value())
            continue;

        if (const auto value = finiteNumber (child->getStringAttribute (valueProperty)))
            slot = cleanValue (*entry->parameter, *value);
    }

    std::vector<float> values;
    for (size_t i = 0; i < entries.size(); ++i)
        values.push_back (found[i].has_value() ? *found[i] : liveValue (entries[i]));

    return makeTree (values);
}

juce::ValueTree ParameterTrees::fromLiveValues() const
{
    std::vector<float> values;
    for (const auto& entry : entries)
        values.push_back (liveValue (entry));

    return makeTree (values);
}

void ParameterTrees::makeLive (const juce::ValueTree& clean) const
{
    // replaceState runs first; the loop then catches parameters whose normalised value still
    // differs from the tree's.
    state.replaceState (clean.createCopy());

    for (const auto& entry : entries)
    {
        auto& parameter = *entry.parameter;
        const auto target = normalisedValue (clean, parameter);

        // Only differing parameters are set, so unchanged ones send the host no notification.
        if (parameter.getValue() != target)
            parameter.setValueNotifyingHost (target);
    }
}

float ParameterTrees::normalisedValue (const juce::ValueTree& clean, const juce::RangedAudioParameter& parameter)
{
    const auto child = clean.getChildWithProperty (idProperty, parameter.getParameterID());
    // Reads the real value makeTree stored and converts it to the 0 to 1 form that
    // setValueNotifyingHost takes.
    return parameter.convertTo0to1 (static_cast<float> (child.getProperty (valueProperty)));
}
