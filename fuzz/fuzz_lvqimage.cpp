// Decoding of the raw image block (and of anything else handed to the project
// image decoder) and of the project information text.
#include "FuzzSupport.h"

#include "IMGLVQ.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    LvFuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4 * 1024 * 1024)
        return 0;
    // The first byte picks the decoder: even the image, odd the information text.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] & 1) {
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
