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

// Whether every coefficient of a transformed block row fits the standard Huffman
// tables, which the codec writes the result with: AC values of at most ten bits,
// DC values whose differences stay within eleven. Called by the transform for each
// row of blocks of the result; a row that does not fit marks the result suspect.
int checkCoefficientRange(short *coeffs, tjregion arrayRegion, tjregion planeRegion, int componentIndex,
                          int transformIndex, tjtransform *transform)
{
    Q_UNUSED(planeRegion)
    Q_UNUSED(componentIndex)
    Q_UNUSED(transformIndex)
    bool *suspect = static_cast<bool *>(transform->data);
    if (*suspect)
        return 0;
    const int blocks = arrayRegion.w / 8 * (arrayRegion.h / 8);
    for (int b = 0; b < blocks; ++b) {
        const short *block = coeffs + b * 64;
        if (block[0] < -1024 || block[0] > 1023) {
            *suspect = true;
            return 0;
        }
        for (int k = 1; k < 64; ++k) {
            if (block[k] < -1023 || block[k] > 1023) {
                *suspect = true;
                return 0;
            }
        }
    }
    return 0;
}

// Reads every coefficient of a JPEG without writing anything; false on any error
// or warning.
bool readsBack(void *handle, const unsigned char *data, unsigned long size)
{
    tjtransform readOnly{};
    readOnly.op = TJXOP_NONE;
    readOnly.options = TJXOPT_NOOUTPUT | TJXOPT_COPYNONE;
    TjBuffer unused;
    return tjTransform(handle, data, size, 1, &unused.data, &unused.size, &readOnly, TJFLAG_STOPONWARNING)
           == 0;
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
    bool suspect = false;
    tjtransform transform{};
    transform.op = transformOp(code);
    transform.options = TJXOPT_TRIM;
    transform.data = &suspect;
    transform.customFilter = checkCoefficientRange;
    TjBuffer output;
    if (tjTransform(handle.get(), inputData, inputSize, 1, &output.data, &output.size, &transform,
                    TJFLAG_STOPONWARNING)
            != 0
        || !output.data || output.size == 0 || output.size > static_cast<unsigned long>(kMaxTransformBytes))
        return false;

    // The codec writes coefficients that lie outside the range of its standard
    // tables (possible in damaged files that still decode) as data that cannot be
    // read again; such a result must never replace a photo. Only a result with such
    // coefficients is decoded again to find out.
    if (!headerSize(handle.get(), output.data, output.size, &w, &h)
        || (suspect && !readsBack(handle.get(), output.data, output.size)))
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
