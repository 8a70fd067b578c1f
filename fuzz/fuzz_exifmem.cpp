// Metadata reading from encoded bytes (JPEG, TIFF, PNG, ISO media and whatever
// else the metadata library recognises), with every derived tag, the embedded
// thumbnail and the text forms touched, as the information panes do.
#include "FuzzSupport.h"

#include "IMGExif.h"

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks whether the thumbnail is decoded whole or into a box;
    // the rest is the file.
    uint8_t control;
    QByteArray bytes;
    if (!LvFuzz::splitInput(data, size, 4 * 1024 * 1024, &control, &bytes))
        return 0;
    const bool wholeThumbnail = control % 2 == 1;
    IMG::Exif exif;
    exif.readMem(bytes);
    for (const IMG::ExifTag &tag : exif.tagList())
        (void)tag.displayValue.size();
    (void)exif.model();
    (void)exif.dateTime();
    (void)exif.dpi();
    (void)exif.gpsTag().toString();
    QSize full;
    const QImage thumb = exif.thumbnail(wholeThumbnail ? QSize() : QSize(64, 64), &full);
    (void)thumb.size();
    const IMG::Exif copy(exif);
    (void)copy.empty();
    return 0;
}
