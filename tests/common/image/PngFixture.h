// PNG fixtures written by libpng itself, for the tests of the PNG reader.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

namespace PngFixture {

// A PNG written by libpng itself, of the colour type and depth (PNG_COLOR_TYPE_*):
// sample(x, y, channel) gives each sample in the depth's range, for a palette file
// the index. A palette file takes 256 entries of pngPaletteColour with their alpha
// in a transparency chunk; a grey or RGB file the transparent colour given (its
// sample values). colour names the colour chunk: "srgb", "icc" (of icc), "gamma"
// (of gamma), or none.
struct PngOptions
{
    bool interlaced = false;
    QList<int> transparent;
    QString colour;
    double gamma = 1.0 / 1.8;
    QByteArray icc;
};
QByteArray libpngFile(const QSize &size, int type, int depth, const std::function<int(int, int, int)> &sample,
                      const PngOptions &options = PngOptions());
QRgb pngPaletteColour(int index);

} // namespace PngFixture
