// remap_probe: what bench/remap_peers.py asks of the program's engine, one request a line on its
// standard input, one answer a line on its standard output:
//   step PICTURE PALETTE.gpl    the seconds of one match of the decoded picture to the palette
//                               on the calling thread alone, then on the conversion pool (the
//                               picture decoded once and kept; the palette's tables made once;
//                               the halftone palette by its tables made at build time, as remap
//                               matches it)
//   wrong OUTPUT PICTURE PALETTE.gpl
//                               the pixels of OUTPUT (any picture Qt reads) whose colour is
//                               farther from PICTURE's pixel than the palette's nearest entry,
//                               and those whose colour is not in the palette at all
// The nearest entry is the exhaustive search's (least squared distance, lowest index on a tie).
#include "PaletteMatcher.h"
#include "PixelConversion.h"
#include "TWorkerPool.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<TPaletteEntry> ReadGimpPalette(const std::string& path)
{
    std::vector<TPaletteEntry> entries;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        int r, g, b;
        if (fields >> r >> g >> b)
            entries.push_back(
                {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)});
    }
    return entries;
}

// A picture as 24-bit rows of blue, green, red, as the engine reads them.
struct TPicture {
    int width = 0, height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> bgr;
    TPixelView View() const { return {bgr.data(), width, height, pf24bit, stride}; }
};

TPicture Decode(const std::string& path)
{
    const QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB888);
    TPicture p;
    p.width = image.width();
    p.height = image.height();
    p.stride = BytesPerRow(p.width, pf24bit);
    p.bgr.resize(p.stride * static_cast<std::size_t>(p.height));
    for (int y = 0; y < p.height; ++y) {
        const uchar* from = image.constScanLine(y);
        std::uint8_t* to = p.bgr.data() + y * p.stride;
        for (int x = 0; x < p.width; ++x) {
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    return p;
}

const TPicture& Picture(const std::string& path)
{
    static std::map<std::string, TPicture> pictures;
    auto it = pictures.find(path);
    if (it == pictures.end())
        it = pictures.emplace(path, Decode(path)).first;
    return it->second;
}

const TPaletteMatcher& Matcher(const std::string& path)
{
    static std::map<std::string, TPaletteMatcher> matchers;
    auto it = matchers.find(path);
    if (it == matchers.end())
        it = matchers.emplace(path, TPaletteMatcher(ReadGimpPalette(path))).first;
    return it->second;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Step(const std::string& picturePath, const std::string& palettePath)
{
    const TPicture& picture = Picture(picturePath);
    const TPaletteMatcher& matcher = Matcher(palettePath);
    const std::size_t stride = BytesPerRow(picture.width, pf8bit);
    static std::vector<std::uint8_t> indexes;
    indexes.resize(stride * static_cast<std::size_t>(picture.height));
    const TMutablePixelView to{indexes.data(), picture.width, picture.height, pf8bit, stride};
    static TWorkerPool alone(0);
    // As the remap command matches: the halftone palette by its tables made at build time.
    const std::vector<TPaletteEntry> entries = ReadGimpPalette(palettePath);
    const bool halftone = std::equal(entries.begin(), entries.end(), kHalftonePalette.begin(), kHalftonePalette.end());
    const auto match = [&](TWorkerPool& pool) {
        if (halftone)
            MatchToHalftone(picture.View(), to, pool);
        else
            matcher.Match(picture.View(), to, pool);
    };
    auto start = std::chrono::steady_clock::now();
    match(alone);
    const double one = Seconds(start);
    start = std::chrono::steady_clock::now();
    match(ConversionPool());
    const double pool = Seconds(start);
    char answer[64];
    std::snprintf(answer, sizeof answer, "%.9f %.9f", one, pool);
    return answer;
}

std::string Wrong(const std::string& outputPath, const std::string& picturePath, const std::string& palettePath)
{
    const std::vector<TPaletteEntry> entries = ReadGimpPalette(palettePath);
    const TPaletteMatcher& matcher = Matcher(palettePath);
    const TPicture& picture = Picture(picturePath);
    const QImage output = QImage(QString::fromStdString(outputPath)).convertToFormat(QImage::Format_RGB888);
    if (output.width() != picture.width || output.height() != picture.height)
        return "-1 -1";
    const auto distance = [](const TPaletteEntry& e, int r, int g, int b) {
        return (e.peRed - r) * (e.peRed - r) + (e.peGreen - g) * (e.peGreen - g) + (e.peBlue - b) * (e.peBlue - b);
    };
    long farther = 0, foreign = 0;
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* p = picture.bgr.data() + y * picture.stride;
        const uchar* o = output.constScanLine(y);
        for (int x = 0; x < picture.width; ++x, p += 3, o += 3) {
            const TPaletteEntry given{o[0], o[1], o[2]};
            const TPaletteEntry& nearest = entries[matcher.Nearest(p[2], p[1], p[0])];
            farther += distance(given, p[2], p[1], p[0]) > distance(nearest, p[2], p[1], p[0]);
            if (!(given == nearest) && std::find(entries.begin(), entries.end(), given) == entries.end())
                ++foreign;
        }
    }
    return std::to_string(farther) + " " + std::to_string(foreign);
}

}  // namespace

int main()
{
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string what, a, b, c;
        words >> what >> a >> b >> c;
        std::string answer = "?";
        if (what == "step")
            answer = Step(a, b);
        else if (what == "wrong")
            answer = Wrong(a, b, c);
        std::cout << answer << std::endl;
    }
    return 0;
}
