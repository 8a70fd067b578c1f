// Saved paint bucket fills as projects and the history bring them: typed JSON text
// (images as {"w", "h", "f", "b"} maps: size, QImage format and base64 bytes, at
// most 64 x 64) restored onto a 16 x 16 source, then each record appended as a redo
// would, then undone and redone. The result must keep the source's size and format,
// the fill mask must stay one Alpha8 byte per source pixel, and the saved form must
// hold at most one record.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "BrushPaintBucketEngine.h"
#include "FilterWorkerController.h"
#include "JsonConverter.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

namespace {

class FuzzImages : public JsonConverter::ResourceHandler
{
public:
    bool convertToJson(const QVariant &, QString &, QVariant &) override { return false; }
    bool convertFromJson(const QVariant &value, const QString &typeName, QVariant &result) override
    {
        if (typeName != QLatin1String("image"))
            return false;
        const QVariantMap map = value.toMap();
        const int w = map.value(QStringLiteral("w")).toInt();
        const int h = map.value(QStringLiteral("h")).toInt();
        const int f = map.value(QStringLiteral("f")).toInt();
        if (w < 1 || h < 1 || w > 64 || h > 64 || f <= QImage::Format_Invalid || f >= QImage::NImageFormats)
            return false;
        QImage image(w, h, QImage::Format(f));
        if (image.isNull())
            return false;
        image.fill(0);
        const QByteArray bytes = QByteArray::fromBase64(map.value(QStringLiteral("b")).toString().toLatin1());
        for (int y = 0; y < h; ++y) {
            const qsizetype row = qsizetype(y) * image.bytesPerLine();
            if (row >= bytes.size())
                break;
            memcpy(image.scanLine(y), bytes.constData() + row,
                   size_t(qMin<qsizetype>(image.bytesPerLine(), bytes.size() - row)));
        }
        result = image;
        return true;
    }
};

void checkEngine(const BrushPaintBucketEngine &engine, const QImage &result)
{
    if (result.size() != QSize(16, 16) || result.format() != QImage::Format_ARGB32_Premultiplied)
        abort();
    const QImage mask = engine.mask();
    if (mask.size() != QSize(16, 16) || mask.format() != QImage::Format_Alpha8)
        abort();
    if (engine.parameters().toList().size() > 1)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 64 * 1024, &control, &rest))
        return 0;
    FuzzImages images;
    const QVariantMap map = JsonConverter::jsonStringToMap(QString::fromUtf8(rest), &images);
    const QVariant saved = map.contains(QStringLiteral("data")) ? map.value(QStringLiteral("data")) : QVariant(map);

    static FilterWorkerController controller(2);
    QImage source(16, 16, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            source.setPixel(x, y, qRgb(x * 16, y * 16, (control & 1) ? 200 : 40));
    QImage result = source.copy();
    BrushPaintBucketEngine engine;
    engine.setController(&controller);
    engine.setContiguous(control & 2);
    engine.setBlurMask(control & 4);
    engine.init(&source, &result);
    engine.restore(&source, &result, saved);
    checkEngine(engine, result);
    for (const QVariant &record : saved.toList()) {
        engine.append(record.toMap(), &result);
        checkEngine(engine, result);
    }
    engine.undo(&result);
    engine.redo(&result);
    engine.refresh();
    checkEngine(engine, result);
    engine.setController(nullptr);
    return 0;
}
