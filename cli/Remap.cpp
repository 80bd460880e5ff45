/*
 * Turns a palette argument into entries, matches 24-bit pictures to them, measures what the
 * matching changed and names the output files. The palette is loaded once and moved into a
 * TRemapper, whose choice between build-time and run-time tables is settled at construction. Each
 * Remap then yields indexes into Entries(), and MeasureRemap needs those same entries to turn the
 * indexes back into colours.
 */
#include "Remap.h"

#include "Exceptions.h"
#include "PaletteFile.h"
#include "PictureReader.h"
#include "PixelConversion.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace {

bool EndsWithGpl(const std::string& name)
{
    // Without this test size() - 4 would wrap around for a short name and substr would throw.
    if (name.size() < 4)
        return false;
    std::string suffix = name.substr(name.size() - 4);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    return suffix == ".gpl";
}

}  // namespace

TRemapPalette LoadRemapPalette(const std::string& argument)
{
    // Only this exact spelling is the built-in palette; a file of that name can be given as
    // "./halftone".
    if (argument == "halftone")
        return {{kHalftonePalette.begin(), kHalftonePalette.end()}, true};
    TRemapPalette palette;
    palette.entries = EndsWithGpl(argument) ? ReadGimpPalette(argument) : ReadColorTable(argument);
    // An index is one byte, so more than 256 entries could not be addressed.
    if (palette.entries.empty() || palette.entries.size() > 256)
        throw EInvalidGraphic("無法從「" + argument + "」讀取色盤：色盤應有 1 到 256 種顏色，這裡有 " +
                              std::to_string(palette.entries.size()) + " 種");
    // The same 256 entries as the halftone palette take its tables, made at build time.
    palette.halftone =
        std::equal(palette.entries.begin(), palette.entries.end(), kHalftonePalette.begin(), kHalftonePalette.end());
    return palette;
}

TRemapper::TRemapper(TRemapPalette palette, TWorkerPool& pool) : palette_(std::move(palette)), pool_(pool)
{
    // The parameter has been moved from, so the body reads palette_. An empty matcher_ is what
    // sends Remap to the halftone tables.
    if (!palette_.halftone)
        matcher_.emplace(palette_.entries, pool_);
}

TBitmap TRemapper::Remap(const TBitmap& picture) const
{
    TBitmap out(picture.Width(), picture.Height(), pf8bit, TBitmap::TUnzeroed{});  // every byte matched below
    if (matcher_)
        matcher_->Match(picture.Pixels(), out.Pixels(), pool_);
    else
        MatchToHalftone(picture.Pixels(), out.Pixels(), pool_);
    return out;
}

TRemapStats MeasureRemap(TPixelView before, TPixelView after, std::span<const TPaletteEntry> entries)
{
    TRemapStats stats;
    // One bit for each of the 16.7 million colours: 2 MB.
    std::vector<std::uint64_t> seen(std::size_t{1} << 18);
    bool used[256] = {};
    std::int64_t largest = 0;
    double sum = 0;
    for (int y = 0; y < before.Height(); ++y) {
        const std::uint8_t* from = before.Row(y);
        const std::uint8_t* to = after.Row(y);
        for (int x = 0; x < before.Width(); ++x, from += 3) {
            const std::uint32_t rgb = from[2] << 16 | from[1] << 8 | from[0];
            // The high 18 bits choose the word and the low 6 the bit: red 0, green 1, blue 5 is
            // 261, so word 4, bit 5.
            seen[rgb >> 6] |= std::uint64_t{1} << (rgb & 63);
            used[to[x]] = true;
            // The span does not check its index, so every byte of `after` must be below
            // entries.size().
            const TPaletteEntry& e = entries[to[x]];
            const int dr = from[2] - e.peRed, dg = from[1] - e.peGreen, db = from[0] - e.peBlue;
            const std::int64_t distance = dr * dr + dg * dg + db * db;
            stats.changed += distance != 0;
            // Kept squared, so its root is taken once at the end; the mean needs a root for each
            // pixel.
            largest = std::max(largest, distance);
            sum += std::sqrt(static_cast<double>(distance));
        }
    }
    stats.pixels = static_cast<std::int64_t>(before.Width()) * before.Height();
    for (std::uint64_t word : seen)
        stats.colorsBefore += std::popcount(word);
    // Entries that repeat a colour count once.
    std::vector<TPaletteEntry> colors;
    // `entries` may hold fewer than 256, but used[i] is tested first, so only indexes met in the
    // picture are read.
    for (int i = 0; i < 256; ++i)
        if (used[i] && std::find(colors.begin(), colors.end(), entries[i]) == colors.end())
            colors.push_back(entries[i]);
    stats.colorsAfter = static_cast<int>(colors.size());
    stats.meanError = stats.pixels ? sum / static_cast<double>(stats.pixels) : 0;
    stats.largestError = std::sqrt(static_cast<double>(largest));
    return stats;
}

std::string OutputInFolder(const std::string& input, const std::string& folder, TPictureFileType type)
{
    std::string name = std::filesystem::path(input).filename().string();
    const std::size_t dot = name.rfind('.');
    // Only the last suffix goes: "in/b.tar.gif" gives "b.tar", while ".gif" stays whole.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + name + "." + std::string(PictureFileSuffix(type));
}
