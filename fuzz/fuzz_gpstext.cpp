// Clipboard texts read as GPS positions: any text, degree-minute-second or decimal,
// parses without undefined behaviour, and a position it gives lies on the globe.
#include "FuzzSupport.h"

#include "MetaDataEditGpsFrame.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const IMG::ExifGpsTag gps = MetaDataEditGpsFrame::parseGpsText(text);
    if (gps.valid
        && (!(gps.latitude >= -90.0f && gps.latitude <= 90.0f) || !(gps.longitude >= -180.0f && gps.longitude <= 180.0f)))
        abort();
    return 0;
}
