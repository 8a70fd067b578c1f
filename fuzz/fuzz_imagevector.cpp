// Vector content of image objects from files, stickers, the clipboard and projects:
// any bytes through the SVG test, the bounded loader and a render into 64 x 64.
// Content must never report a size that is not finite, and data that fails to load
// must leave no content.
#include "FuzzSupport.h"

#include "EditorObjectImageVector.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    (void)EditorObjectImageVector::isSvg(bytes);
    (void)EditorObjectImageVector::isWmf(bytes);
    (void)EditorObjectImageVector::isEmf(bytes);

    EditorObjectImageVector vector(nullptr);
    const QSizeF loaded = vector.loadSvg(bytes);
    if (!std::isfinite(loaded.width()) || !std::isfinite(loaded.height()))
        abort();
    if (loaded != vector.size())
        abort();
    if (vector.kind() == EditorObjectImageVector::Kind::None && loaded != QSizeF(0, 0))
        abort();

    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    vector.render(&painter, QRectF(0, 0, 64, 64));
    painter.end();
    return 0;
}
