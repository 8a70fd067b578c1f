// Lossless rotate and flip of JPEG files on their DCT coefficients, through the
// transform helpers of libjpeg-turbo as its TurboJPEG interface exposes them.
#include "IMGJpeg.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

#include <turbojpeg.h>

#include <memory>

namespace IMG {
namespace Jpeg {

namespace {

struct TjHandleCloser
{
    void operator()(void *handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjHandleCloser>;

// An output buffer that the library allocated (and may have grown).
struct TjBuffer
{
    unsigned char *data = nullptr;
    unsigned long size = 0;
    ~TjBuffer() { tjFree(data); }
};

int transformOp(int code)
{
    switch (code) {
    case 2:
        return TJXOP_HFLIP;
    case 3:
        return TJXOP_VFLIP;
    case 4:
        return TJXOP_ROT90;
    case 5:
        return TJXOP_ROT180;
    case 6:
        return TJXOP_ROT270;
    default:
        return TJXOP_NONE;
    }
}

// The bytes from the device's position to its end, at most maxBytes of them; a
// QBuffer's data is shared instead of copied. False when the device holds more.
bool readInput(QIODevice *in, qint64 maxBytes, QByteArray *bytes)
{
    if (auto *buffer = qobject_cast<QBuffer *>(in)) {
        const qint64 pos = buffer->pos();
        if (buffer->size() - pos > maxBytes)
            return false;
        *bytes = pos == 0 ? buffer->data() : buffer->data().mid(int(pos));
        buffer->seek(buffer->size());
        return true;
    }
    if (!in->isSequential() && in->size() - in->pos() > maxBytes)
        return false;
    const qint64 chunk = 1 << 16;
    for (;;) {
        const QByteArray piece = in->read(chunk);
        if (piece.isEmpty())
            break;
        if (bytes->size() + qint64(piece.size()) > maxBytes)
            return false;
        bytes->append(piece);
    }
    return true;
}

// Size of the image stored in a JPEG, read from its header; false when the library
// cannot read the header or issues a warning.
bool headerSize(void *handle, const unsigned char *data, unsigned long size, int *width, int *height)
{
    int subsampling = 0;
    int colorspace = 0;
    return tjDecompressHeader3(handle, data, size, width, height, &subsampling, &colorspace) == 0;
}

// Fails the transform for a row of blocks of the result whose coefficients the
// standard Huffman tables, which the codec writes the result with, cannot hold: AC
// values beyond ten bits, DC values whose differences could exceed eleven. No
// 8-bit JPEG encoder makes such values; damaged files that still decode can hold
// them, and the codec would write them as data that does not read back, or reads
// back as other pixels, so such a result must never replace a photo.
int checkCoefficientRange(short *coeffs, tjregion arrayRegion, tjregion planeRegion, int componentIndex,
                          int transformIndex, tjtransform *transform)
{
    Q_UNUSED(planeRegion)
    Q_UNUSED(componentIndex)
    Q_UNUSED(transformIndex)
    Q_UNUSED(transform)
    const int blocks = arrayRegion.w / 8 * (arrayRegion.h / 8);
    for (int b = 0; b < blocks; ++b) {
        const short *block = coeffs + b * 64;
        if (block[0] < -1024 || block[0] > 1023)
            return -1;
        for (int k = 1; k < 64; ++k) {
            if (block[k] < -1023 || block[k] > 1023)
                return -1;
        }
    }
    return 0;
}

} // namespace

bool losslessTransform(int code, QIODevice *in, QIODevice *out, int *width, int *height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (!in || !out)
        return false;

    QByteArray input;
    if (!readInput(in, kMaxTransformBytes, &input) || input.isEmpty())
        return false;
    const auto *inputData = reinterpret_cast<const unsigned char *>(input.constData());
    const auto inputSize = static_cast<unsigned long>(input.size());

    TjHandle handle(tjInitTransform());
    if (!handle)
        return false;

    // The coefficients of the whole image are held in memory: refuse sizes that the
    // decoder would refuse too, before anything is allocated for them.
    int w = 0;
    int h = 0;
    if (!headerSize(handle.get(), inputData, inputSize, &w, &h) || qint64(w) * h > kMaxPixels)
        return false;

    // Not perfect (edge blocks that cannot move are allowed) but trimmed (they are
    // dropped); all markers copied; nothing cropped. A warning of the codec fails
    // the call as an error does.
    tjtransform transform{};
    transform.op = transformOp(code);
    transform.options = TJXOPT_TRIM;
    transform.customFilter = checkCoefficientRange;
    TjBuffer output;
    if (tjTransform(handle.get(), inputData, inputSize, 1, &output.data, &output.size, &transform,
                    TJFLAG_STOPONWARNING)
            != 0
        || !output.data || output.size == 0 || output.size > static_cast<unsigned long>(kMaxTransformBytes))
        return false;

    if (!headerSize(handle.get(), output.data, output.size, &w, &h))
        return false;
    if (width)
        *width = w;
    if (height)
        *height = h;

    const qint64 written = out->write(reinterpret_cast<const char *>(output.data), qint64(output.size));
    return written == qint64(output.size);
}

} // namespace Jpeg
} // namespace IMG
