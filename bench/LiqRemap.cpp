// liq_remap PALETTE.gpl INPUT OUTPUT.png: libimagequant as a user gives it a fixed palette. Each
// entry is added as a fixed colour of the image and the palette's size is the most colours
// allowed, so the quantizer has no colour of its own to add; the remap is undithered. The
// output is an indexed PNG of the palette libimagequant gives back (its own order). The remap
// step's seconds go to the standard output.
#include <QImage>

#include <libimagequant.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: liq_remap PALETTE.gpl INPUT OUTPUT.png\n");
        return 2;
    }
    std::vector<liq_color> palette;
    std::ifstream in(argv[1]);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        int r, g, b;
        if (fields >> r >> g >> b)
            palette.push_back(
                {static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b), 255});
    }
    const QImage picture = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGBA8888);
    if (picture.isNull() || palette.empty()) {
        std::fprintf(stderr, "liq_remap: cannot read %s or %s\n", argv[2], argv[1]);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, static_cast<int>(palette.size()));
    liq_set_quality(attr, 0, 100);
    liq_image* image = liq_image_create_rgba(attr, picture.constBits(), picture.width(), picture.height(), 0);
    for (const liq_color& c : palette)
        liq_image_add_fixed_color(image, c);
    liq_result* result = nullptr;
    if (liq_image_quantize(image, attr, &result) != LIQ_OK) {
        std::fprintf(stderr, "liq_remap: quantize failed\n");
        return 1;
    }
    liq_set_dithering_level(result, 0);
    QImage output(picture.width(), picture.height(), QImage::Format_Indexed8);
    std::vector<unsigned char*> rows(static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        rows[y] = output.scanLine(y);
    liq_write_remapped_image_rows(result, image, rows.data());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const liq_palette* given = liq_get_palette(result);
    QList<QRgb> table;
    for (unsigned i = 0; i < given->count; ++i)
        table.push_back(qRgb(given->entries[i].r, given->entries[i].g, given->entries[i].b));
    output.setColorTable(table);
    liq_result_destroy(result);
    liq_image_destroy(image);
    liq_attr_destroy(attr);
    if (!output.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "liq_remap: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("%.9f\n", seconds);
    return 0;
}
