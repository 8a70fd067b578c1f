// Each field parser and text helper of the embedded reader on raw bytes; the first
// byte picks which one.
#include "FuzzSupport.h"

#include "ThumbnailImage.h"

#include <QBuffer>

// Runs one parser per input on a fresh reader, then queries rating, keywords and capture time on
// whatever state that parse left behind. No result is compared, so only a crash, hang or sanitizer
// report marks a failure.
LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control;
    QByteArray bytes;
    if (!LvFuzz::splitInput(data, size, 1024 * 1024, &control, &bytes))
        return 0;
    // A deep copy backs the device, apart from the array the other cases pass directly; it is
    // declared before the buffer because QBuffer keeps only a pointer to it.
    QByteArray copy(bytes.constData(), bytes.size());
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    ThumbnailImage reader;
    switch (control % 9) {
    case 0:
        reader.parseExif(&buffer, true);
        break;
    case 1:
        reader.parseExif(&buffer, false);
        break;
    case 2:
        reader.parseIptcData(bytes);
        break;
    case 3:
        reader.parsePhotoshopData(bytes);
        break;
    case 4:
        reader.parseXmp(bytes);
        break;
    case 5:
        reader.parseJpegExif(buffer);
        break;
    case 6:
        // The high bits choose the third argument, 0 to 2: control 24 gives 24 % 9 = 6, then 24 >>
        // 4 = 1.
        reader.decodePngTXTChunk(&buffer, bytes.size(), (control >> 4) % 3);
        break;
    case 7: {
        QByteArray out;
        ThumbnailImage::uncompressText(bytes.constData(), bytes.size(), &out);
        break;
    }
    default:
        (void)ThumbnailImage::decodeRawProfile(bytes).size();
        break;
    }
    (void)reader.rating();
    (void)reader.keywords().size();
    (void)reader.takenTime();
    return 0;
}
