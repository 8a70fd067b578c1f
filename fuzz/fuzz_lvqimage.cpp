// Decoding of the raw image block (and of anything else handed to the project
// image decoder) and of the project information text; blocks made long by a
// repeated slice (FuzzStream.h) too.
#include "FuzzStream.h"

#include "IMGLVQ.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the decoder: even the image, odd the information text.
    LvFuzz::Stream input;
    if (!input.take(data, size, 4 * 1024 * 1024))
        return 0;
    const QByteArray bytes = input.bytes();
    if (input.control() & 1) {
        IMG::LVQ::decodeInfo(bytes);
        return 0;
    }
    const QImage image = IMG::LVQ::decodeImage(bytes);
    if (!image.isNull() && bytes.startsWith("LUMIVANDRA-IMAGE")) {
        // A block that decodes encodes back to the same rows.
        if (IMG::LVQ::decodeImage(IMG::LVQ::encodeImage(image, true)) != image)
            abort();
    }
    return 0;
}
