// The JPEG rotate and flip on untrusted files: headers, markers copied to the
// output, sampling layouts, partial edge blocks (a transform that would move them is
// refused), truncated data. Whatever it accepts, it must have called whole and must
// write as a JPEG of the source's sides (swapped where the axes swap) that it can
// turn back to them.
#include "FuzzSupport.h"

#include "IMGJpeg.h"

#include <QBuffer>
#include <QImage>
#include <QSize>

#include <cstdlib>

namespace {

bool transform(int code, const QByteArray &in, QByteArray *out, int *width, int *height)
{
    QBuffer source;
    source.setData(in);
    QBuffer target(out);
    return source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly)
           && IMG::Jpeg::losslessTransform(code, &source, &target, width, height);
}

// The sides stored in the file; invalid when the decoder refuses it.
QSize storedSize(const QByteArray &in)
{
    QBuffer source;
    source.setData(in);
    QSize size;
    QImage image;
    if (!source.open(QIODevice::ReadOnly) || !IMG::Jpeg::readImage(&source, QSize(8, 8), 0, &size, &image, 0))
        return QSize();
    return size;
}

} // namespace

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the transform code (0 to 8; 0 and 1 change nothing).
    uint8_t control;
    QByteArray in;
    if (!LvFuzz::splitInput(data, size, 4 * 1024 * 1024, &control, &in))
        return 0;
    const int code = control % 9;
    QByteArray out;
    int width = -1;
    int height = -1;
    if (!transform(code, in, &out, &width, &height)) {
        if (width != 0 || height != 0)
            abort();
        return 0;
    }
    if (width < 1 || height < 1 || out.isEmpty() || !IMG::Jpeg::movesWholeBlocks(code, in))
        abort();
    // Nothing is trimmed: the sides are the source's, and turning the output back
    // gives them again.
    const bool swaps = code == 4 || code == 6 || code == 7 || code == 8;
    const QSize written(width, height);
    const QSize stored = storedSize(in);
    if (stored.isValid() && written != (swaps ? stored.transposed() : stored))
        abort();
    const int inverse = code == 4 ? 6 : code == 6 ? 4 : code;
    QByteArray again;
    int w2 = -1;
    int h2 = -1;
    if (!transform(inverse, out, &again, &w2, &h2))
        abort();
    if (QSize(w2, h2) != (swaps ? written.transposed() : written))
        abort();
    return 0;
}
