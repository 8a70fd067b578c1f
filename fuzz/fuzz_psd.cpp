// The PSD and PSB reader on untrusted documents: header limits, section lengths,
// run-length data and every colour mode, read directly and through QImageReader
// with the format found by content.
#include "FuzzSupport.h"

#include "QPsdHandler.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the way in: odd through QImageReader, even the handler.
    uint8_t control;
    QByteArray bytes;
    if (!LvFuzz::splitInput(data, size, 4 * 1024 * 1024, &control, &bytes))
        return 0;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImage image;
    if (control & 1) {
        QImageReader reader(&buffer);
        const QSize declared = reader.size();
        if (declared.isValid() && qint64(declared.width()) * declared.height() > (qint64(1) << 26))
            return 0;
        image = reader.read();
    } else {
        QPsdHandler handler;
        handler.setDevice(&buffer);
        if (!handler.read(&image))
            return 0;
        const QSize declared = handler.option(QImageIOHandler::Size).toSize();
        (void)declared;
    }
    if (!image.isNull()) {
        volatile QRgb sink = image.pixel(image.width() - 1, image.height() - 1);
        (void)sink;
    }
    return 0;
}
