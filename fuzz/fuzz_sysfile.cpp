// The system reader layer and camera raw reading on a file of any content: format
// by content, size, picture and preview, with the extension picked by the first
// byte (so the TIFF-shaped raw rule and the video path are reached too).
#include "FuzzSupport.h"

#include "IMGExif.h"
#include "IMGRaw.h"
#include "IMGSys.h"
#include "IMGVideo.h"

#include <QFile>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control;
    QByteArray bytes;
    if (!LvFuzz::splitInput(data, size, 2 * 1024 * 1024, &control, &bytes))
        return 0;
    static const char *const extensions[] = {"jpg", "png", "tif", "dng", "nef", "heic", "mp4", "bin"};
    const int kind = control % 8;
    const QString path = LvFuzz::writeInputFile(bytes, extensions[kind]);
    if (path.isEmpty())
        return 0;
    IMG::Sys::format(path);
    IMG::Sys::readSize(path);
    QString format;
    QSize fullSize;
    qint64 dateTime = 0;
    IMG::ExifGpsTag gps;
    IMG::Sys::readThumbnail(path, 4096, &format, &fullSize, &dateTime, &gps);
    IMG::Sys::readFile(path, QSize(64, 64), 0, &format, &fullSize);
    if (kind == 6) {
        qint64 duration = 0;
        IMG::Video::readThumbnail(path, 4096, &fullSize, &duration);
    } else if (kind == 3 || kind == 4) {
        IMG::Raw::readThumbnail(path, 4096, &format, &fullSize, &dateTime, &gps);
    }
    QFile::remove(path);
    return 0;
}
