// The curve file reader on untrusted data: the word checks of Curve::fromAcvData,
// then the curve written back and read again, and its tables through the spline.
#include "FuzzSupport.h"

#include "Curve.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Files above the limit are refused before they are read.
    if (size > size_t(Curve::kMaxAcvFileSize))
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    Curve curve;
    curve.channel(2)->points.insert(100, 30);
    if (!curve.fromAcvData(bytes)) {
        // A refused file leaves four default channels.
        if (curve != Curve())
            std::abort();
        return 0;
    }
    // Pairs with the same input collapse into one point, so a channel may be left
    // with a single point; written back, such a curve is refused like any file with
    // a curve of fewer than two points. Every other curve reads back as it was.
    bool twoPoints = true;
    for (int c = 0; c < 4; ++c)
        twoPoints = twoPoints && curve.channel(c)->points.size() >= 2;
    Curve back;
    back.setChannelCount(1);
    const bool read = back.fromAcvData(curve.toAcvData());
    if (read != twoPoints || (read ? back != curve : back != Curve()))
        std::abort();
    const Lut lut = curve.toLut(1.0);
    volatile unsigned char sink = lut.table(2)[255];
    (void)sink;
    return 0;
}
