// The gradient preset reader on untrusted data, through a buffer: every gradient it
// reads is written again and must read back the same (count, names, colours,
// midpoints, locations within one unit of the file's 0..4096 scale).
#include "FuzzSupport.h"

#include "GradientItem.h"
#include "GrdParser.h"
#include "GrdWriter.h"

#include <QBuffer>

#include <cmath>
#include <cstdlib>

LV_FUZZ_INITIALIZE

namespace {

using GradientEngine::GrdParser;

QList<GradientItem> readAll(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    GrdParser parser(buffer);
    if (!parser.headerParse())
        std::abort();
    QList<GradientItem> items;
    for (int i = 0; i < parser.numGradient(); ++i) {
        GradientItem item;
        if (!parser.getStops(i, item.name, item.colorStops, item.opacityStops))
            std::abort();
        items.append(item);
    }
    return items;
}

bool sameStops(const vSliderHandle &a, const vSliderHandle &b, bool colors)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::abs(a.at(i).location - b.at(i).location) > 100.0f / 4096 * 1.001f
            || a.at(i).midpoint != b.at(i).midpoint || !b.at(i).color.isValid())
            return false;
        // An invalid colour is written as black.
        if (colors && a.at(i).color.rgb() != b.at(i).color.rgb())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(GrdParser::kMaxFileSize))
        return 0;
    const QList<GradientItem> items =
        readAll(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    GradientEngine::GrdWriter writer(QString{});
    const QList<GradientItem> back =
        readAll(writer.data({{QStringLiteral("save"), QVariant::fromValue(items)}}));
    if (back.size() != items.size())
        std::abort();
    for (int i = 0; i < items.size(); ++i) {
        if (back.at(i).name != items.at(i).name
            || !sameStops(items.at(i).colorStops, back.at(i).colorStops, true)
            || !sameStops(items.at(i).opacityStops, back.at(i).opacityStops, false))
            std::abort();
    }
    return 0;
}
