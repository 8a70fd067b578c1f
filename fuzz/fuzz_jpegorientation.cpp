// A JPEG's metadata changed in its own bytes on untrusted files: segment walks cut
// short, Exif blocks whose directories, counts, values and thumbnails point
// anywhere, XMP packets that name the orientation in any form. Either the
// orientation alone, as a turn kept in the tag sets it, or the tags of a new save,
// as a turn of the coefficients changes them (the orientation dropped, the pixel
// size, colour space and software set, the thumbnail dropped). It reads and writes
// within the bytes; a refusal leaves them as they were, and a file it took once
// takes the same change again.
#include "FuzzSupport.h"

#include "IMGExif.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the change: below 128 the orientation (1 to 8), from 128
    // on a new save's tags with a pixel size that the byte picks too.
    uint8_t control;
    QByteArray in;
    if (!LvFuzz::splitInput(data, size, 4 * 1024 * 1024, &control, &in))
        return 0;
    const bool save = control >= 128;
    const int orientation = 1 + control % 8;
    const int width = 1 + (control & 0x7F) * 517;
    const int height = 70000 - width;
    const IMG::Exif value;
    const auto change = [&](QByteArray &bytes) {
        return save ? value.prepareJpeg(bytes, width, height) : IMG::Exif::setJpegOrientation(bytes, orientation);
    };
    QByteArray bytes = in;
    if (!change(bytes)) {
        if (bytes != in)
            abort();
        return 0;
    }
    // At most a new segment or the copies of two directories more; a thumbnail cut
    // from the block's end at most.
    if (bytes.size() < in.size() - 0x10000 || bytes.size() > in.size() + 0x10000)
        abort();
    // The orientation, set, stands where it was set.
    QByteArray again = bytes;
    const bool twice = change(again);
    if (!save && (!twice || again != bytes))
        abort();
    return 0;
}
