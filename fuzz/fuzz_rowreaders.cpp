// The readers that decode row by row (TIFF, BMP, PSD) on untrusted files, whole and
// reduced, with and without a byte budget: strips, tiles and planes, run-length
// rows, jumps and cut data, and files made long by a repeated slice (FuzzStream.h).
#include "FuzzStream.h"
#include "LeakSuppressions.h"

#include "IMGBmp.h"
#include "IMGDecodeBudget.h"
#include "IMGImage.h"
#include "IMGPsd.h"
#include "IMGTiff.h"

LV_FUZZ_INITIALIZE

namespace {

// Whole pictures above this are left alone, so that each input stays quick.
constexpr qint64 kMaxWholePixels = qint64(1) << 22;

template <typename Header, typename Read>
void readRows(QIODevice *device, Header (*header)(QIODevice *), Read read, bool reduced, qint64 budget)
{
    const QSize size = header(device).size;
    if (!size.isValid())
        return;
    const QSize target = reduced ? QSize(qMax(1, size.width() / 7), qMax(1, size.height() / 5)) : size;
    if (qint64(target.width()) * target.height() > kMaxWholePixels)
        return;
    // The budget besides what the libraries keep of their own.
    IMG::DecodeBudget bytes(budget + IMG::ReadRequest::kLibraryBytes);
    const IMG::Decoded decoded = read(device, IMG::ReadRequest::at(target, budget > 0 ? &bytes : nullptr));
    if (!decoded.image.isNull()) {
        volatile QRgb sink = decoded.image.pixel(decoded.image.width() - 1, decoded.image.height() - 1);
        (void)sink;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Bits 0 and 1 of the first byte pick the reader (3: by content, into a box),
    // bit 2 a reduced read, bit 3 a budget of 64 KB.
    LvFuzz::Stream input;
    if (!input.take(data, size, 4 * 1024 * 1024))
        return 0;
    const uint8_t control = input.control();
    QIODevice *device = input.device();
    const bool reduced = control & 4;
    const qint64 budget = (control & 8) ? 64 * 1024 : 0;
    switch (control & 3) {
    case 0:
        readRows(device, IMG::Tiff::readHeader, IMG::Tiff::read, reduced, budget);
        break;
    case 1:
        readRows(device, IMG::Bmp::readHeader, IMG::Bmp::read, reduced, budget);
        break;
    case 2:
        readRows(device, IMG::Psd::readHeader, IMG::Psd::read, reduced, budget);
        break;
    default: {
        QString format;
        QSize original;
        IMG::Image::ImageType type = IMG::Image::Normal;
        int count = 0;
        QImage pixels;
        IMG::Image::_readImage(device, reduced ? QSize(33, 21) : QSize(2048, 2048), 0, &format, &original, &type,
                               &count, &pixels, 0);
        break;
    }
    }
    return 0;
}
