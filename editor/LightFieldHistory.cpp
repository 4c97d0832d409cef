/*
 * Keeps a fixed-size ARGB picture with one column per palette row and 168 rows as a scrolling
 * record of the spectrum, and resamples column ranges of it to screen size. scroll shifts the rows
 * up, fades every alpha and writes the newest row through the palette, and each of these changes
 * invalidates both stretched caches. getStretched and getStretchedAir rebuild their cached image
 * only when it is stale or resized, through stretchInto, which blends packed pixels bilinearly and
 * records the first row holding anything. firstLitRow and visibleTopFor let callers skip rows that
 * have faded out.
 */
#include "editor/LightFieldHistory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nerio::ui
{
    // The true argument starts the history fully transparent.
    LightFieldHistory::LightFieldHistory()
        : image (juce::Image::ARGB, width, height, true, juce::NativeImageType())
    {
    }

    void LightFieldHistory::scroll (const std::vector<float>& displayLevels, const LightFieldPalette& palette, float freezeAmount)
    {
        if (freezeAmount > 0.9f)
            return;

        // Each call adds one whole step, so the loop moves the picture by exactly one row per
        // call.
        scrollAccumulator += 1.0f;

        while (scrollAccumulator >= 1.0f)
        {
            scrollAccumulator -= 1.0f;
            // Copies rows 1..height−1 up to 0..height−2, which drops the top row. The bottom row
            // is then overwritten by writeNewestRow.
            image.moveImageSection (0, 0, 0, 1, width, height - 1);
            // A row 50 scrolls old keeps about 0.945^50 ≈ 0.06 of its alpha, so old rows fade
            // toward transparent.
            image.multiplyAllAlphas (0.945f);
            writeNewestRow (displayLevels, palette);
            whole.valid = air.valid = false;
        }
    }

    void LightFieldHistory::writeNewestRow (const std::vector<float>& displayLevels, const LightFieldPalette& palette)
    {
        // Write access covers only the bottom row.
        const juce::Image::BitmapData pixels (image, 0, height - 1, width, 1, juce::Image::BitmapData::writeOnly);

        // Each column reads its own entry, so displayLevels must hold at least width values.
        for (int band = 0; band < width; ++band)
        {
            const auto level = juce::jlimit (0.0f, 1.0f, displayLevels[(size_t) band]);
            // The level picks one of 256 ramp steps per column. For example, 0.5 picks step 128.
            auto colour = juce::Colour (palette.colourAt (band, (int) (level * 255.0f + 0.5f)));

            // Loud bands glow through even where the ramp is still translucent.
            const auto alpha = std::pow (level, 1.1f);
            // level^1.1 replaces the ramp's alpha only where it is higher, capped at 0.95. For
            // example, level 0.8 gives about 0.78, or byte 199.
            if (alpha > colour.getFloatAlpha())
            {
                const auto byte = std::lround (std::min (0.95f, alpha) * 255.0f);
                colour = colour.withAlpha ((juce::uint8) std::max (0L, byte));
            }

            pixels.setPixelColour (band, 0, colour);
        }
    }

    void LightFieldHistory::clear()
    {
        // Clears the row accumulator and both caches as well, so the next stretch is rebuilt
        // empty.
        image.clear (image.getBounds());
        scrollAccumulator = 0.0f;
        whole.valid = air.valid = false;
    }

    const juce::Image& LightFieldHistory::getStretched (int targetWidth, int targetHeight)
    {
        return update (whole, targetWidth, targetHeight);
    }

    const juce::Image& LightFieldHistory::getStretchedAir (int targetWidth, int targetHeight)
    {
        return update (air, targetWidth, targetHeight);
    }

    const juce::Image& LightFieldHistory::update (Stretched& stretched, int targetWidth, int targetHeight)
    {
        // A zero or negative size still yields a valid 1×1 image.
        targetWidth = std::max (1, targetWidth);
        targetHeight = std::max (1, targetHeight);
        auto& target = stretched.image;

        if (! target.isValid() || target.getWidth() != targetWidth || target.getHeight() != targetHeight)
        {
            // Not cleared on creation because stretchInto writes every pixel of every row.
            target = juce::Image (juce::Image::ARGB, targetWidth, targetHeight, false, juce::SoftwareImageType());
            stretched.valid = false;
        }

        if (! stretched.valid)
        {
            stretchInto (stretched);
            stretched.valid = true;
        }

        return target;
    }

    namespace
    {
        /** Where a target pixel's centre falls between two source pixels: the
            lower index and the weight of the upper one, 0..256. */
        struct Tap
        {
            int index;
            std::uint32_t weight;
        };

        Tap tapFor (int target, int targetSize, int sourceSize)
        {
            // The target pixel's centre in source coordinates. Upscaling 168 rows to 336, target
            // row 5 gives 5.5·0.5 − 0.5 = 2.25, so index 2 and weight 64. Capping the index at
            // sourceSize − 2 keeps index + 1 valid, and at the last pixel the weight becomes 256.
            // Needs a source of at least 2.
            const auto position = juce::jlimit (0.0, (double) (sourceSize - 1), ((double) target + 0.5) * sourceSize / targetSize - 0.5);
            const auto index = std::min ((int) position, sourceSize - 2);
            return { index, (std::uint32_t) std::lround ((position - index) * 256.0) };
        }

        /** Premultiplied ARGB pixels blended two channels at a time. */
        std::uint32_t tween (std::uint32_t a, std::uint32_t b, std::uint32_t weight) noexcept
        {
            const auto inverse = 256u - weight;
            // The masks split each pixel into two 16-bit lanes. Each lane sums to at most 255·256,
            // so nothing carries into its neighbour. Weight 0 returns a, and 256 returns b.
            const auto redBlue = (((a & 0x00ff00ffu) * inverse + (b & 0x00ff00ffu) * weight) >> 8) & 0x00ff00ffu;
            // The alpha and green lanes are shifted down before blending, so their results already
            // sit in the high byte of each lane and need no shift back.
            const auto alphaGreen = (((a >> 8) & 0x00ff00ffu) * inverse + ((b >> 8) & 0x00ff00ffu) * weight) & 0xff00ff00u;
            return redBlue | alphaGreen;
        }
    } // namespace

    // Scans from the top. Each line is read as 32-bit pixels, and firstColumn + numColumns must
    // not exceed width.
    int LightFieldHistory::firstLitRow (int firstColumn, int numColumns) const
    {
        const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
        for (int r = 0; r < height; ++r)
        {
            const auto* pixels = reinterpret_cast<const std::uint32_t*> (source.getLinePointer (r)) + firstColumn;
            if (std::any_of (pixels, pixels + numColumns, [] (std::uint32_t p)
                             { return p != 0; }))
                return r;
        }
        return height;
    }

    int LightFieldHistory::visibleTopFor (int targetHeight) const
    {
        targetHeight = std::max (1, targetHeight);
        const auto litFrom = firstLitRow (0, width);
        // A target row blends source rows index and index + 1, and every row above litFrom is
        // empty. So the first row that can show anything is the first whose index + 1 reaches
        // litFrom, which is the same test stretchInto uses.
        for (int y = 0; y < targetHeight; ++y)
            if (tapFor (y, targetHeight, height).index + 1 >= litFrom)
                return y;
        return targetHeight;
    }

    void LightFieldHistory::stretchInto (Stretched& stretched)
    {
        auto& target = stretched.image;
        const auto targetWidth = target.getWidth();
        const auto targetHeight = target.getHeight();
        // The whole cache takes all columns, and the air cache takes the last two.
        const auto first = stretched.firstColumn, count = stretched.numColumns;
        const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData out (target, juce::Image::BitmapData::writeOnly);

        // Each target column between two source columns: the lower column and
        // the upper one's weight. Columns come in runs over one source pair, so
        // the inner loop blends two fixed pixels with a run of weights.
        std::vector<Tap> columns ((size_t) targetWidth);
        for (int x = 0; x < targetWidth; ++x)
            columns[(size_t) x] = tapFor (x, targetWidth, count);

        std::vector<std::uint32_t> weights ((size_t) targetWidth);
        for (int x = 0; x < targetWidth; ++x)
            weights[(size_t) x] = columns[(size_t) x].weight;

        // Old rows fade to nothing: every target row above the first source
        // row that still holds a pixel stays empty.
        const auto litFrom = firstLitRow (first, count);

        // Starts at "nothing visible" and is lowered at the first row drawn.
        stretched.visibleTop = targetHeight;
        // Sized for the full width, which bounds count for both caches.
        std::uint32_t row[width];

        for (int y = 0; y < targetHeight; ++y)
        {
            const auto tap = tapFor (y, targetHeight, height);

            // The tap index never decreases as y grows, so skipped rows form one block at the top.
            if (tap.index + 1 < litFrom)
            {
                std::fill_n (reinterpret_cast<std::uint32_t*> (out.getLinePointer (y)), targetWidth, 0u);
                continue;
            }

            stretched.visibleTop = std::min (stretched.visibleTop, y);
            const auto* upper = reinterpret_cast<const std::uint32_t*> (source.getLinePointer (tap.index)) + first;
            const auto* lower = reinterpret_cast<const std::uint32_t*> (source.getLinePointer (tap.index + 1)) + first;

            // Vertical pass: the two source rows are blended into one row of count pixels.
            for (int x = 0; x < count; ++x)
                row[x] = tween (upper[x], lower[x], tap.weight);

            auto* line = reinterpret_cast<std::uint32_t*> (out.getLinePointer (y));

            // Horizontal pass. Stretching the two air columns to 20 px caps every index at 0, so
            // one run covers all 20 pixels with a single pair a, b.
            for (int x = 0; x < targetWidth;)
            {
                const auto index = columns[(size_t) x].index;
                const auto a = row[index];
                const auto b = row[index + 1];
                auto end = x + 1;
                while (end < targetWidth && columns[(size_t) end].index == index)
                    ++end;

                for (; x < end; ++x)
                    line[x] = tween (a, b, weights[(size_t) x]);
            }
        }
    }
} // namespace nerio::ui
