// The lossless JPEG transform on untrusted files: headers, markers copied to the
// output, sampling layouts, truncated data. Whatever it accepts, it must write as a
// JPEG that it can turn back, with the sides it reported.
#include "FuzzSupport.h"

#include "IMGJpeg.h"

#include <QBuffer>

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

} // namespace

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the transform code (0 to 7; 0, 1 and 7 change nothing).
    uint8_t control;
    QByteArray in;
    if (!LvFuzz::splitInput(data, size, 4 * 1024 * 1024, &control, &in))
        return 0;
    const int code = control % 8;
    QByteArray out;
    int width = -1;
    int height = -1;
    if (!transform(code, in, &out, &width, &height)) {
        if (width != 0 || height != 0)
            abort();
        return 0;
    }
    if (width < 1 || height < 1 || out.isEmpty())
        abort();
    // The edges that the transform had to trim are gone, so turning the output back
    // trims nothing more: it keeps or swaps the reported sides.
    const int inverse = code == 4 ? 6 : code == 6 ? 4 : code;
    QByteArray again;
    int w2 = -1;
    int h2 = -1;
    if (!transform(inverse, out, &again, &w2, &h2))
        abort();
    const bool turned = code == 4 || code == 6;
    if ((turned ? h2 : w2) != width || (turned ? w2 : h2) != height)
        abort();
    return 0;
}
