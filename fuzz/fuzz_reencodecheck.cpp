// The header check of the re-encoding rotate on untrusted files: PNG headers and TIFF
// directories with entry counts and offsets anywhere. It reads within the bytes and
// never crashes.
#include "FuzzSupport.h"

#include "IMGTransform.h"

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    IMG::Transform::_reencodeKeepsContent(bytes, 1);
    return 0;
}
