// The walk over the blocks of an untrusted GIF that gives each frame's stored
// delay: it must end on any input, never give more delays than asked for, and
// give none for data that is not a GIF.
#include "FuzzSupport.h"

#include "PictureFileReader.h"

#include <QBuffer>

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int maxFrames = 1 + data[0] % 64;
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data + 1), int(size - 1));
    buffer.open(QIODevice::ReadOnly);
    const QList<int> delays = PictureFileReader::gifDelays(&buffer, maxFrames);
    if (delays.size() > maxFrames)
        abort();
    const QByteArray bytes = buffer.data();
    if (!delays.isEmpty() && !bytes.startsWith("GIF87a") && !bytes.startsWith("GIF89a"))
        abort();
    for (int delay : delays) {
        if (delay < 0 || delay > 65535 * 10)
            abort();
    }
    return 0;
}
