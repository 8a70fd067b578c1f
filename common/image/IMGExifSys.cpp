// HEIF and HEIC metadata. The metadata library reads these ISO media files itself
// (switched on in initLibrary), so this reader answers from it: such a file is
// always taken here, and one whose metadata cannot be read simply has none.
#include "IMGExifPrivate.h"
#include "IMGExiv2Io.h"
#include "IMGSys.h"

#include <QMutexLocker>

#include <exiv2/exiv2.hpp>

namespace IMG {

bool ExifPrivate::readFileSys(const QString &path)
{
    if (Sys::format(path) != QLatin1String("raw.heif"))
        return false;
    QMutexLocker lock(&metadataMutex());
    load([&path] { return Exiv2Io::openFile(path); });
    return true;
}

} // namespace IMG
