#include "FS.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <climits>
#include <cstdlib>

namespace FS {

QString resolvePath(const QString &path)
{
    if (path.isEmpty())
        return path;
    char buffer[PATH_MAX];
    const QByteArray encoded = QFile::encodeName(path);
    if (!::realpath(encoded.constData(), buffer))
        return path;
    return QFile::decodeName(buffer);
}

QString getUserDownloadFolder()
{
    const QString dir = QDir::fromNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    if (dir.isEmpty())
        return QString();
    return resolvePath(dir);
}

} // namespace FS
