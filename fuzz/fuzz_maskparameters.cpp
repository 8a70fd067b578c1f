// Mask parameter maps as a paste brings them: the clipboard's container bytes, its
// "lvqmask.json" entry and the mask map in it, read by a mask context of 64 x 48.
// The context must keep its bitmap, write back only what it can read again, keep
// no shape number that is not finite, and draw whatever it read.
#include "ProjectFuzz.h"

#include "EditorMaskContext.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>

LV_FUZZ_INITIALIZE

namespace {

bool finite(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    case QMetaType::QPointF:
        return std::isfinite(value.toPointF().x()) && std::isfinite(value.toPointF().y());
    case QMetaType::QRectF: {
        const QRectF r = value.toRectF();
        return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!finite(it.value()))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        for (const QVariant &item : list) {
            if (!finite(item))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    ProjectReader reader;
    reader.loadFromMemory(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    QVariantMap entry;
    if (!reader.get(QStringLiteral("lvqmask.json"), entry))
        return 0;
    const QVariantMap mask = entry.value(QStringLiteral("mask")).toMap();

    const QSize size64(64, 48);
    EditorMaskContext context;
    context.setImageSize(size64);
    context.loadParameters(mask);
    const QImage bitmap = context.bitmapImage();
    if (bitmap.size() != size64 || bitmap.format() != QImage::Format_Alpha8)
        abort();
    if (!finite(context.shapeParameters()))
        abort();

    // What it writes reads back as the same mask.
    const QVariantMap written = context.parameters();
    EditorMaskContext again;
    again.setImageSize(size64);
    again.loadParameters(written);
    if (again.parameters() != written)
        abort();

    QImage out(size64, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QImage source(size64, QImage::Format_ARGB32_Premultiplied);
    source.fill(QColor(200, 60, 30));
    context.setSourceImage(source);
    QPainter painter(&out);
    const QRectF whole(QPointF(0, 0), QSizeF(size64));
    context.drawMask(&painter, whole.size(), whole, whole);
    context.draw(&painter, whole.size(), whole, QRectF(8, 4, 16, 12));
    return 0;
}
