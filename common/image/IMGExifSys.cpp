// HEIF and HEIC metadata. The metadata library reads these ISO media files itself
// (switched on in initLibrary), so this reader answers from it: such a file is
// always taken here, and one whose metadata cannot be read simply has none. The
// library's reader does not follow every layout of the file's items (libheif's own
// writer puts them where it does not look); when it finds no Exif data, the Exif
// block that the HEIF reader finds is decoded instead.
#include "IMGExifPrivate.h"
#include "IMGExiv2Io.h"
#include "IMGSys.h"
#include "IMGSysPrivate.h"

#include <QMutexLocker>

#include <exiv2/exiv2.hpp>

namespace IMG {

bool ExifPrivate::readFileSys(const QString &path)
{
    if (Sys::format(path) != QLatin1String("raw.heif"))
        return false;
    {
        QMutexLocker lock(&metadataMutex());
        load([&path] { return Exiv2Io::openFile(path); });
    }
    if (!exifData.empty())
        return true;
    const QByteArray tiff = SysPrivate::heifExif(path);
    if (tiff.isEmpty())
        return true;
    QMutexLocker lock(&metadataMutex());
    initLibrary();
    try {
        Exiv2::ExifParser::decode(exifData, reinterpret_cast<const Exiv2::byte *>(tiff.constData()),
                                  uint32_t(tiff.size()));
    } catch (...) {
        exifData.clear();
    }
    return true;
}

} // namespace IMG
