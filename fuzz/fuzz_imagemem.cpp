// Reading encoded bytes of any format into an image, at full size, into a box and
// under a pixel budget.
#include "FuzzSupport.h"

#include "IMGImage.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    LvFuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4 * 1024 * 1024)
        return 0;
    // The first byte picks how the bytes are read; the rest is the file.
    const int mode = data[0] % 4;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), int(size - 1));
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
