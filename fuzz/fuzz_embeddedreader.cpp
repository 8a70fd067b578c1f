// The embedded reader on whole files of any content: the JPEG, PNG and TIFF walks
// with their field parsers, the PSD measure and the generic decoder. The first byte
// picks the file's extension (so the raw and project paths are reached too) and
// the pixel budget. A repeated slice (FuzzStream.h) makes a file long.
#include "FuzzStream.h"
#include "LeakSuppressions.h"

#include "ThumbnailImage.h"

#include <QFile>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LvFuzz::Stream input;
    if (!input.take(data, size, 2 * 1024 * 1024))
        return 0;
    const uint8_t control = input.control();
    static const char *const extensions[] = {"jpg", "png", "tif", "psd", "lvqprj", "dng", "bin", "heic"};
    const QString path = LvFuzz::writeInputFile(input.bytes(), extensions[control % 8]);
    if (path.isEmpty())
        return 0;
    ThumbnailImage reader;
    reader.load(path, (control & 0x40) ? ThumbnailImage::maxPixels() : 4096);
    (void)reader.image().size();
    (void)reader.imageState();
    (void)reader.rating();
    (void)reader.keywords().size();
    QFile::remove(path);
    return 0;
}
