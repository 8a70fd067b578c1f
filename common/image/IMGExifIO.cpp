#include "IMGExifPrivate.h"

namespace IMG {

// Reading and writing metadata through Exiv2 is not part of the build yet: a read
// leaves the value empty (every tag absent), and the resolution cannot be stored.

void Exif::readFile(const QString &path)
{
    Q_UNUSED(path)
    clear();
}

void Exif::readMem(const QByteArray &bytes)
{
    Q_UNUSED(bytes)
    clear();
}

bool Exif::setDpi(int x, int y)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    return false;
}

} // namespace IMG
