// The PSD and PSB reader on untrusted documents: header limits, section lengths,
// run-length data and every colour mode, read directly and through QImageReader
// with the format found by content; documents made long by a repeated slice
// (FuzzStream.h) too.
#include "FuzzStream.h"

#include "QPsdHandler.h"

#include <QImageReader>

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the way in: odd through QImageReader, even the handler.
    LvFuzz::Stream input;
    if (!input.take(data, size, 4 * 1024 * 1024))
        return 0;
    QImage image;
    if (input.control() & 1) {
        QImageReader reader(input.device());
        const QSize declared = reader.size();
        if (declared.isValid() && qint64(declared.width()) * declared.height() > (qint64(1) << 26))
            return 0;
        image = reader.read();
    } else {
        QPsdHandler handler;
        handler.setDevice(input.device());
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
