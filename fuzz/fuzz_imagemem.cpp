// Reading encoded bytes of any format into an image, at full size, into a box and
// under a pixel budget; and the stream read of the previews within a small byte
// budget, which reduced readers keep to (coarser sums) or refuse. A repeated slice
// (FuzzStream.h) makes a file long: the stream read takes it as it is made, the
// reads of bytes whole.
#include "FuzzStream.h"
#include "LeakSuppressions.h"

#include "IMGDecodeBudget.h"
#include "IMGImage.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks how the bytes are read; the rest is the file.
    LvFuzz::Stream input;
    if (!input.take(data, size, 4 * 1024 * 1024))
        return 0;
    const int mode = input.control() % 5;
    IMG::Image image;
    switch (mode) {
    case 0:
        image.readMem(input.bytes(), 0u, 0);
        break;
    case 1:
        image.readMem(input.bytes(), QSize(64, 64), 0);
        break;
    case 2:
        image.readMem(input.bytes(), 4096u, IMG::Image::KeepJpegColors);
        break;
    case 3:
        image.readMem(input.bytes(), QSize(1, 300), 0);
        break;
    default: {
        // The previews' stream read within a small byte budget.
        IMG::DecodeBudget budget(qint64(2) << 20);
        QString format;
        QSize original;
        IMG::Image::ImageType type = IMG::Image::Normal;
        int count = 0;
        QImage pixels;
        bool damaged = false;
        bool tooLarge = false;
        IMG::Image::_readImage(input.device(), QSize(256, 256), 0, &format, &original, &type, &count, &pixels, 0,
                               &damaged, &budget, &tooLarge);
        // A refused read decodes nothing, a read given is no larger than its box, and
        // every read gives back what it held.
        if ((tooLarge && !pixels.isNull()) || pixels.width() > 256 || pixels.height() > 256 || budget.held() != 0)
            std::abort();
        image.readQImage(pixels, original);
        break;
    }
    }
    if (!image.isNull()) {
        const QImage px = image.qImage();
        volatile QRgb sink = px.pixel(px.width() - 1, px.height() - 1);
        (void)sink;
    }
    return 0;
}
