// The JPEG decoder on its own: markers, ICC chunks, colour spaces, DCT scaling and
// the device adapter (a QBuffer handed over whole, or a file read in pieces); files
// made long by a repeated slice (FuzzStream.h) too.
#include "FuzzStream.h"

#include "IMGImage.h"
#include "IMGJpeg.h"

#include <QTemporaryFile>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    LvFuzz::init(argc, argv);
    // The generic CMYK profile takes part when it was compiled in.
    IMG::Image::setIccPath(QStringLiteral(":/res/icc"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LvFuzz::Stream input;
    if (size < 2 || !input.take(data, size, 4 * 1024 * 1024))
        return 0;
    const uint8_t control = input.control();
    static const QSize boxes[] = {QSize(-1, -1), QSize(100, 100), QSize(7, 1000), QSize(500, 500)};
    const QSize box = boxes[control & 3];
    const unsigned int budget = (control & 4) ? 10000u : 0u;
    const int flags = (control & 8) ? 1 : 0;
    QImage image;
    QSize source;
    if (control & 16) {
        // A file is read through the adapter's own 4096-byte buffer.
        static QTemporaryFile file;
        if (!file.isOpen() && !file.open())
            return 0;
        file.resize(0);
        file.seek(0);
        file.write(input.bytes());
        file.seek(0);
        IMG::Jpeg::readImage(&file, box, budget, &source, &image, flags);
    } else {
        QIODevice *device = input.device();
        IMG::Jpeg::readImage(device, box, budget, &source, &image, flags);
        if (device->pos() < 0 || device->pos() > device->size())
            abort();
    }
    if (!image.isNull() && box.width() > 0 && (image.width() > box.width() || image.height() > box.height()))
        abort(); // a box is never exceeded
    return 0;
}
