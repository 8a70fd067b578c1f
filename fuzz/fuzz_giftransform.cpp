// The lossless GIF transform on untrusted files: records, extensions, frame
// rectangles, interlaced frames. Whatever it accepts, it must write as a GIF that
// it can read again.
#include "FuzzSupport.h"

#include "IMGGif.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the transform code (0 to 7; 1 and 7 copy).
    uint8_t control;
    QByteArray in;
    if (!LvFuzz::splitInput(data, size, 4 * 1024 * 1024, &control, &in))
        return 0;
    const int code = control % 8;
    QByteArray out;
    int width = -1, height = -1;
    if (!IMG::Gif::losslessTransform(code, &in, &out, &width, &height))
        return 0;
    QByteArray again;
    int w2 = -1, h2 = -1;
    if (!IMG::Gif::losslessTransform(code, &out, &again, &w2, &h2))
        abort();
    const bool turned = code == 4 || code == 6;
    if ((turned ? h2 : w2) != width || (turned ? w2 : h2) != height)
        abort();
    return 0;
}
