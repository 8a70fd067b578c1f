// Reading encoded bytes of any format into an image, at full size, into a box and
// under a pixel budget.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "IMGImage.h"

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks how the bytes are read; the rest is the file.
    uint8_t control;
    QByteArray bytes;
    if (!LvFuzz::splitInput(data, size, 4 * 1024 * 1024, &control, &bytes))
        return 0;
    const int mode = control % 4;
    IMG::Image image;
    switch (mode) {
    case 0:
        image.readMem(bytes, 0u, 0);
        break;
    case 1:
        image.readMem(bytes, QSize(64, 64), 0);
        break;
    case 2:
        image.readMem(bytes, 4096u, IMG::Image::KeepJpegColors);
        break;
    default:
        image.readMem(bytes, QSize(1, 300), 0);
        break;
    }
    if (!image.isNull()) {
        const QImage px = image.qImage();
        volatile QRgb sink = px.pixel(px.width() - 1, px.height() - 1);
        (void)sink;
    }
    return 0;
}
