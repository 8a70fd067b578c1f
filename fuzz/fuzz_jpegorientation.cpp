// The orientation set in a JPEG's own bytes on untrusted files: segment walks cut
// short, Exif blocks whose directories and counts point anywhere, XMP packets that
// name the orientation in any form. It reads and writes within the bytes; a refusal
// leaves them as they were, and a file it took once takes the same value again in
// place, unchanged.
#include "FuzzSupport.h"

#include "IMGExif.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the orientation (1 to 8).
    uint8_t control;
    QByteArray in;
    if (!LvFuzz::splitInput(data, size, 4 * 1024 * 1024, &control, &in))
        return 0;
    const int orientation = 1 + control % 8;
    QByteArray bytes = in;
    if (!IMG::Exif::setJpegOrientation(bytes, orientation)) {
        if (bytes != in)
            abort();
        return 0;
    }
    // At most a new segment or a directory copy more.
    if (bytes.size() < in.size() || bytes.size() > in.size() + 0x10000)
        abort();
    QByteArray again = bytes;
    if (!IMG::Exif::setJpegOrientation(again, orientation) || again != bytes)
        abort();
    return 0;
}
